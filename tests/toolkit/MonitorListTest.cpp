/*
 * Tests the monitor list over a fake source of work areas and cursor position. fitToWorkArea
 * shifts a rectangle into one chosen area, and bringBackIfOffScreen moves a rectangle only when it
 * meets no area at all. The lookups find the area under a point or under the cursor. The list
 * keeps the areas it read and reads them again after more than five clock units or after the
 * source reports a screen change, which the refresh test counts through source.reads.
 */
#include "toolkit/MonitorList.h"

#include <gtest/gtest.h>

#include "FakeToolkit.h"

namespace {

// One table row: the work areas, the rectangle passed in and the one expected back, with what
// naming the case in failure output.
struct FitCase
{
    const char* what;
    std::vector<Rect> areas;
    Rect given;
    Rect expected;
};

// The monitors of a case, with the pointer on the first.
struct CaseMonitors
{
    explicit CaseMonitors(const FitCase& c)
    {
        source.areas = c.areas;
        source.cursor = { 5, 5 };
    }
    FakeMonitorSource source;
    // Built after source, which it reads, since members are initialized in declaration order.
    MonitorList monitors { source };
};

}

TEST(MonitorListFit, ShiftsRectanglesIntoTheRightWorkArea)
{
    const Rect single { 0, 0, 1280, 994 }; // one screen less a 30-pixel panel
    const Rect left { 0, 0, 1280, 1024 };
    const Rect right { 1280, 0, 2560, 1024 };
    // Rules shown by these rows: a rectangle past an edge is shifted until that edge lines up
    // (1200 to 1400 becomes 1080 to 1280); one larger than the area keeps its size and lines up
    // with the left and top edges; one lying across two areas is left as it is; and when two areas
    // are equally near, the first one wins.
    const FitCase cases[] = {
        { "inside stays", { single }, { 100, 100, 300, 200 }, { 100, 100, 300, 200 } },
        { "past the right edge", { single }, { 1200, 100, 1400, 200 }, { 1080, 100, 1280, 200 } },
        { "past the bottom", { single }, { 10, 950, 60, 1050 }, { 10, 894, 60, 994 } },
        { "above and left", { single }, { -50, -20, 50, 80 }, { 0, 0, 100, 100 } },
        { "larger than the area: left and top edges", { single }, { 100, 100, 1500, 1200 },
            { 0, 0, 1400, 1100 } },
        { "outside a single area", { single }, { 3000, 3000, 3100, 3050 }, { 1180, 944, 1280, 994 } },
        { "inside the right screen", { left, right }, { 1300, 10, 1400, 50 }, { 1300, 10, 1400, 50 } },
        { "across two screens stays", { left, right }, { 1200, 10, 1400, 50 }, { 1200, 10, 1400, 50 } },
        { "across two, far off the bottom, stays", { left, right }, { 1200, 1000, 1400, 5000 },
            { 1200, 1000, 1400, 5000 } },
        { "one area, shifted inside it", { left, right }, { 2500, 1000, 2600, 1100 },
            { 2460, 924, 2560, 1024 } },
        { "outside both, nearer the right", { left, right }, { 3000, 100, 3100, 200 },
            { 2460, 100, 2560, 200 } },
        { "outside both, nearer the left", { left, right }, { -500, 100, -400, 200 }, { 0, 100, 100, 200 } },
        // From the centre (0, 0): the area below is nearer (800 against 1000) until its vertical
        // distance counts twice (1,280,000 against 1,000,000).
        { "vertical distance counts twice", { { -100, 700, 100, 900 }, { 900, -100, 1100, 100 } },
            { -10, -10, 10, 10 }, { 900, -10, 920, 10 } },
        { "equal distances: the first area", { left, right }, { 1230, 2000, 1330, 2100 },
            { 1180, 924, 1280, 1024 } },
    };
    // Each case builds its own monitors, so no cached areas carry over between cases.
    for (const FitCase& c : cases) {
        CaseMonitors screens(c);
        EXPECT_EQ(screens.monitors.fitToWorkArea(c.given), c.expected)
            << c.what << ": got " << testing::PrintToString(screens.monitors.fitToWorkArea(c.given));
    }
}

TEST(MonitorListFit, OnlyARectangleOffEveryScreenIsBroughtBack)
{
    const Rect left { 0, 0, 1280, 1024 };
    const Rect right { 1280, 0, 2560, 1024 };
    // Partial overlap with a screen keeps the rectangle as given; a rectangle that only touches an
    // edge, such as left at 1280 beside a screen ending at 1280, counts as off screen because
    // right is exclusive, and is shifted fully inside.
    const FitCase cases[] = {
        { "inside stays", { left }, { 100, 100, 300, 200 }, { 100, 100, 300, 200 } },
        { "partly past the left edge stays", { left }, { -26, -13, 104, 52 }, { -26, -13, 104, 52 } },
        { "partly past the right edge stays", { left }, { 1200, 900, 1400, 1100 }, { 1200, 900, 1400, 1100 } },
        { "off the only screen comes back", { left }, { 3000, 100, 3100, 200 }, { 1180, 100, 1280, 200 } },
        { "touching the edge only is off", { left }, { 1280, 100, 1380, 200 }, { 1180, 100, 1280, 200 } },
        { "on the second screen stays", { left, right }, { 2500, 1000, 2600, 1100 }, { 2500, 1000, 2600, 1100 } },
        { "off both comes to the nearer", { left, right }, { -500, 100, -400, 200 }, { 0, 100, 100, 200 } },
        { "without screens stays", {}, { -500, 100, -400, 200 }, { -500, 100, -400, 200 } },
    };
    for (const FitCase& c : cases) {
        CaseMonitors screens(c);
        EXPECT_EQ(screens.monitors.bringBackIfOffScreen(c.given), c.expected) << c.what;
    }
}

TEST(MonitorListFit, WithoutWorkAreasRectanglesStayAndTheCursorAreaIsEmpty)
{
    FakeMonitorSource source;
    MonitorList monitors(source);
    EXPECT_EQ(monitors.fitToWorkArea({ -5, -5, 10, 10 }), (Rect { -5, -5, 10, 10 }));
    // Without areas the cursor's area is an empty Rect, and workAreaAt finds nothing.
    EXPECT_EQ(monitors.workAreaAtCursor(), Rect {});
    EXPECT_FALSE(monitors.workAreaAt({ 0, 0 }));
}

TEST(MonitorListLookup, FindsTheAreaUnderThePointOrTheCursor)
{
    FakeMonitorSource source;
    source.areas = { { 0, 0, 100, 100 }, { 100, 0, 200, 100 } };
    MonitorList monitors(source);
    source.cursor = { 150, 50 };
    EXPECT_EQ(monitors.workAreaAtCursor(), (Rect { 100, 0, 200, 100 }));
    source.cursor = { 500, 500 }; // off every area: the first
    EXPECT_EQ(monitors.workAreaAtCursor(), (Rect { 0, 0, 100, 100 }));
    // Right and bottom are exclusive: 100,99 lies on the second area, while 100,100 lies below
    // both.
    EXPECT_EQ(monitors.workAreaAt({ 100, 99 }), (Rect { 100, 0, 200, 100 }));
    EXPECT_FALSE(monitors.workAreaAt({ 100, 100 }));
}

TEST(MonitorListRefresh, ReadsTheScreensAgainAfterFiveSecondsOrAScreenChange)
{
    FakeMonitorSource source;
    source.areas = { { 0, 0, 100, 100 } };
    int64_t now = 1000;
    // The clock is passed in, so the test sets the time itself.
    MonitorList monitors(source, [&now] { return now; });
    monitors.workAreas();
    EXPECT_EQ(source.reads, 1);
    // Five units later the kept areas are still used; at six they are read again and the new area
    // shows.
    now += 5;
    monitors.workAreas();
    EXPECT_EQ(source.reads, 1);
    now += 1;
    source.areas = { { 0, 0, 300, 300 } };
    EXPECT_EQ(monitors.workAreas(), (std::vector<Rect> { { 0, 0, 300, 300 } }));
    EXPECT_EQ(source.reads, 2);
    // A screen change forces a new read at once, without any time passing.
    ++source.screenChanges;
    monitors.workAreas();
    EXPECT_EQ(source.reads, 3);
}
