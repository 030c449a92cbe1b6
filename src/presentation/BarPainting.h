#pragma once

#include "gfx/Colour.h"

class DrawSurface;
class Image;

// The drawing both bars share: their gradient, edge lines and the pressed look.
namespace BarPainting {

constexpr Colour GradientTop = Colour::fromRgb(0xE0E0E0);
constexpr Colour GradientBottom = Colour::fromRgb(0xC4C4C4);
constexpr Colour Stripe = Colour::fromRgb(0xC8C8C8);
constexpr Colour PressedEdge = Colour::fromRgb(0x9B9B9B);
constexpr Colour Black = Colour::fromRgb(0x000000);
constexpr Colour White = Colour::fromRgb(0xFFFFFF);

// A one-pixel line from (x1, y1) up to, not including, (x2, y2).
void line(DrawSurface&, Colour, int x1, int y1, int x2, int y2);
// The pressed look of a zone: a line along its left and top inner edges.
void pressedEdges(DrawSurface&, int left, int top, int right, int bottom);
// The image centred in the rectangle; nothing without an image.
void centred(DrawSurface&, const Image*, int left, int top, int right, int bottom);

}
