/*
 * Checks how TilePlacement picks a free grid cell for a tile near an origin point, given monitor
 * work areas and rectangles already taken, and how wholeCells rounds a size to the grid. Each case
 * builds its own fake monitor list, so nothing carries over between cases. A PlacementChoice holds
 * whether a cell was found, its column and row, and the dx, dy shift that keeps the tile inside
 * the work area.
 */
#include "presentation/TilePlacement.h"

#include "presentation/FakeToolkit.h"
#include "toolkit/MonitorList.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase
{
    const char* name;
    std::vector<Rect> areas;
    Point origin;
    Size tile;
    std::vector<Rect> occupied;
    PlacementChoice expected;
};

TEST(TilePlacement, ChoosesTheNearestCellThatFitsTheWorkAreas)
{
    // Worked numbers: in a 200-wide area, a 182-wide tile at x 50 ends at 232, so dx is 200 - 232
    // = -32. In a 100-high area, a 52-high tile at y 63 ends at 115, so dy is -15. In the third
    // case, columns 0 and 1 are taken for nine rows, so column 2 of row 0 beats row 9.
    const PlacementCase cases[] = {
        { "empty grid: the first cell", { { 0, 0, 1920, 1080 } }, { 50, 63 }, { 182, 52 }, {},
            { true, 0, 0, 0, 0 } },
        { "row 0 taken up to column 7, row 1 free: nearer wins", { { 0, 0, 1920, 1080 } }, { 50, 63 },
            { 26, 26 }, { { 50, 63, 50 + 7 * 26, 63 + 26 } }, { true, 0, 1, 0, 0 } },
        { "row 0 and 1 taken at the start: the first column free in row 0", { { 0, 0, 1920, 1080 } },
            { 50, 63 }, { 26, 26 }, { { 50, 63, 50 + 2 * 26, 63 + 26 * 9 } }, { true, 2, 0, 0, 0 } },
        { "too narrow: moved sideways", { { 0, 0, 200, 1080 } }, { 50, 63 }, { 182, 52 }, {},
            { true, 0, 0, -32, 0 } },
        { "too low: moved upright", { { 0, 0, 1920, 100 } }, { 50, 63 }, { 182, 52 }, {},
            { true, 0, 0, 0, -15 } },
        { "too small both ways: moved diagonally", { { 0, 0, 200, 100 } }, { 50, 63 }, { 182, 52 }, {},
            { true, 0, 0, -32, -15 } },
        { "every cell of 80 rows by 100 columns taken: none", { { 0, 0, 1920, 1080 } }, { 50, 63 },
            { 26, 26 }, { { 50, 63, 50 + 100 * 26, 63 + 80 * 26 } }, { false, 0, 0, 0, 0 } },
    };
    for (const PlacementCase& c : cases) {
        FakeMonitors monitors;
        monitors.areas = c.areas;
        MonitorList list(monitors);
        TilePlacement placement(list);
        PlacementChoice choice = placement.findFreeCell(c.origin, c.tile, c.occupied);
        EXPECT_EQ(choice.found, c.expected.found) << c.name;
        // When no cell is expected, only found is compared; the other fields are left unchecked.
        if (!c.expected.found)
            continue;
        EXPECT_EQ(choice.column, c.expected.column) << c.name;
        EXPECT_EQ(choice.row, c.expected.row) << c.name;
        EXPECT_EQ(choice.dx, c.expected.dx) << c.name;
        EXPECT_EQ(choice.dy, c.expected.dy) << c.name;
    }
}

TEST(TilePlacement, AWideTileTakesTheUprightFitBeforeTheSidewaysOne)
{
    // Rows 0 and 1 are taken in their first two columns: their candidates lie further right
    // (sideways fits when the area is narrow); row 2 is free at its start (an upright fit when
    // the area is low). A wide tile tries the upright fit first, a tall one the sideways fit.
    Point origin { 30, 30 };
    std::vector<Rect> occupied { { 30, 30, 82, 82 } };
    struct Case
    {
        Rect area;
        Size tile;
        int dx;
        int dy;
    };
    // The taken square ends at 82 both ways. So in the first case row 2 starts at y 82, the
    // 26-high tile ends at 108, and it moves up by 8 to the area's bottom at 100. In the second
    // case column 2 starts at x 82, the 26-wide tile ends at 108, and it moves left by 8.
    const Case cases[] = {
        { { 0, 0, 140, 100 }, { 78, 26 }, 0, -8 },
        { { 0, 0, 100, 120 }, { 26, 52 }, -8, 0 },
    };
    for (const Case& c : cases) {
        FakeMonitors monitors;
        monitors.areas = { c.area };
        MonitorList list(monitors);
        TilePlacement placement(list);
        PlacementChoice choice = placement.findFreeCell(origin, c.tile, occupied);
        ASSERT_TRUE(choice.found);
        EXPECT_EQ(choice.dx, c.dx);
        EXPECT_EQ(choice.dy, c.dy);
    }
}

TEST(TilePlacement, WholeCellsRoundDownWithOneCellAtLeast)
{
    // 190 by 60 rounds down to 7 by 2 cells of 26, which is 182 by 52. 10 by 3 would round to
    // zero, so it is raised to one cell each way.
    EXPECT_EQ(TilePlacement::wholeCells({ 0, 0, 190, 60 }), (Size { 182, 52 }));
    EXPECT_EQ(TilePlacement::wholeCells({ 0, 0, 10, 3 }), (Size { 26, 26 }));
}

}
