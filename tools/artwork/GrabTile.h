#pragma once

#include <QColor>
#include <QImage>

// The band across the top of a tile: 20 x 5 pixels (40 x 10 doubled) of diagonal ridges in the
// band colour, lit at the top and shaded at the bottom. Its ridges repeat every 4 pixels, so
// tiles laid side by side join without a seam.
struct GrabTileColours
{
    QColor base;
    QColor light;
    QColor dark;
};

QImage drawGrabTile(const GrabTileColours& colours, int scale);
