#pragma once

#include "gfx/Size.h"
#include "toolkit/Geometry.h"

#include <vector>

class MonitorList;

// Where a tile goes on the grid: the free cell chosen and how far the arrangement's origin has
// to move so that the tile lies inside a work area.
struct PlacementChoice
{
    bool found { false };
    int column { 0 };
    int row { 0 };
    // Move of the origin the fit demands; (0, 0) when the tile fits where it is.
    int dx { 0 };
    int dy { 0 };
};

// The search for a free grid cell: rows 0 to 79, in each the first free column of 0 to 99,
// candidates sorted into exact, sideways, upright and diagonal fits against the work areas.
// Pure apart from the monitor list it asks; the caller moves the origin and the tile.
class TilePlacement
{
public:
    static constexpr int Rows = 80;
    static constexpr int Columns = 100;

    explicit TilePlacement(MonitorList&);

    // A free cell for a tile of that size (whole cells) among the occupied rectangles; not
    // found when no candidate passes the work-area test.
    PlacementChoice findFreeCell(Point origin, Size tileSize, const std::vector<Rect>& occupied);

    // The bounds rounded down to whole cells, at least one cell each way.
    static Size wholeCells(const Rect& bounds);
    static bool overlapsAny(const Rect&, const std::vector<Rect>& occupied);

private:
    MonitorList& m_monitors;
};
