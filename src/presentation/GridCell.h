#pragma once

// The cell of the tile grid, 26 by 26 device-independent pixels; tiles, bars and the
// arrangement's origin all line up on it.
struct GridCell
{
    static constexpr int Width = 26;
    static constexpr int Height = 26;
    // The title bar stands this high above the grid's first row.
    static constexpr int HalfHeight = 13;
};
