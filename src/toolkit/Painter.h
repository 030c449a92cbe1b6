#pragma once

#include "gfx/Size.h"

class DrawSurface;

// What draws a canvas (and a label's content). Called on the user-interface thread.
class Painter
{
public:
    virtual ~Painter() = default;
    // Draws the area x, y, width by height of the surface (a canvas passes its whole client).
    virtual void paint(DrawSurface&, int x, int y, int width, int height) = 0;
    // The size the content needs at the width hint (0: no hint).
    virtual Size measure(int widthHint)
    {
        (void)widthHint;
        return {};
    }
    // True when the holder (canvas or label) deletes the painter when it goes or is replaced;
    // tiles and bars own their canvas and answer false.
    virtual bool ownedByHolder() const { return false; }
};
