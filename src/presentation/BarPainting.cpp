/*
 * Drawing helpers the bars share: a one-pen line, the pressed-zone edges, and an image centred in
 * a rectangle.
 */
#include "presentation/BarPainting.h"

#include "gfx/DrawSurface.h"
#include "gfx/Image.h"
#include "gfx/Pen.h"

namespace BarPainting {

void line(DrawSurface& surface, Colour colour, int x1, int y1, int x2, int y2)
{
    Pen pen(colour);
    surface.selectPen(&pen);
    surface.line(x1, y1, x2, y2);
    // The pen is local to this call, so the selection is cleared before the pen goes out of scope.
    surface.selectPen(nullptr);
}

void pressedEdges(DrawSurface& surface, int left, int top, int right, int bottom)
{
    line(surface, PressedEdge, left, top, left, bottom);
    line(surface, PressedEdge, left, top, right, top);
}

void centred(DrawSurface& surface, const Image* image, int left, int top, int right, int bottom)
{
    if (!image)
        return;
    Size size = image->size();
    // Integer halving places the image. A 10-wide image in a zone from 0 to 25 starts at 7; an
    // image wider than the zone starts left of it.
    image->draw(surface, left + (right - left - size.width) / 2, top + (bottom - top - size.height) / 2);
}

}
