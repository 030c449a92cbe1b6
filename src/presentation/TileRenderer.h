#pragma once

#include "presentation/TileAppearance.h"

class DrawSurface;
class TileContent;

// What draws a tile's window: the skinned tile painter in the program, a plain one in tests.
// Called on the user-interface thread.
class TileRenderer
{
public:
    virtual ~TileRenderer() = default;
    virtual TilePaintResult paint(
        DrawSurface&, int x, int y, int width, int height, const TileContent&, const TileAppearance&)
        = 0;
};
