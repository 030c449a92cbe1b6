/*
 * A fixture drives MainWindow over a FakeToolkit and its MonitorList. FakeBarRequests records the
 * commands, moves, tile lists and menu points that the title and side bars send. The tests place
 * the window with setOrigin, then check bar geometry, numbered requests, recovery from off-screen
 * drops and the refresh animation. Static hit-zone and tip tests run without the fixture. The
 * mouse tests feed presses, moves and releases to the bars and read back what the fake recorded.
 */
#include "presentation/MainWindow.h"

#include "presentation/FakeBarRequests.h"
#include "presentation/FakeToolkit.h"
#include "presentation/SideBar.h"
#include "presentation/TitleBar.h"
#include "toolkit/Canvas.h"
#include "toolkit/MonitorList.h"

#include <gtest/gtest.h>

namespace {

struct MainWindowFixture : ::testing::Test
{
    FakeToolkit toolkit;
    MonitorList monitors { toolkit.monitors };
    // The window is declared after toolkit and monitors because members are initialised in
    // declaration order and the window takes both.
    MainWindow window { toolkit, monitors };
    FakeBarRequests requests;

    // create must run before titleBar() or sideBar() are dereferenced, and every fixture test
    // relies on it.
    void SetUp() override { window.create(requests); }
    TitleBar& title() { return *window.titleBar(); }
    SideBar& side() { return *window.sideBar(); }
};

TEST_F(MainWindowFixture, BarsFrameTheOriginThirteenPixelsBelowTheTitleBar)
{
    // Stored screenx 50, screeny 50: the Application asks for (50, 50 - 13).
    window.setOrigin({ 50, 37 });
    // The title bar is 104 by 13 (154-50, 50-37), and the side bar is 26 by 65 just left of it.
    // origin() reports the title bar's bottom-left, 37 + 13 = 50.
    EXPECT_EQ(title().canvas().bounds(), (Rect { 50, 37, 154, 50 }));
    EXPECT_EQ(side().canvas().bounds(), (Rect { 24, 37, 50, 102 }));
    EXPECT_EQ(window.origin(), (Point { 50, 50 }));

    MainWindowRequest args;
    args.point = { 300, 200 };
    // After codes 5 and 4 the point comes back 13 pixels lower, from 200 to 213, the same height
    // that separates setOrigin from origin().
    ASSERT_TRUE(window.request(5, args));
    ASSERT_TRUE(window.request(4, args));
    EXPECT_EQ(args.point, (Point { 300, 213 }));
}

TEST_F(MainWindowFixture, MovingTheArrangementMovesEveryTileByTheSameOffset)
{
    window.setOrigin({ 50, 37 });
    Canvas tile(toolkit);
    tile.setBounds(nullptr, { 76, 50, 258, 102 });
    requests.tiles = { &tile };
    requests.moves.clear();

    // One move is sent for the arrangement, and the tile shifts from (76, 50) to (106, 43). The
    // origin goes from (50, 50) to (80, 43).
    window.moveArrangementBy(30, -7);
    ASSERT_EQ(requests.moves.size(), 1u);
    EXPECT_EQ(requests.moves[0], (Point { 30, -7 }));
    EXPECT_EQ(tile.bounds(), (Rect { 106, 43, 288, 95 }));
    EXPECT_EQ(window.origin(), (Point { 80, 43 }));
}

TEST_F(MainWindowFixture, BarsDraggedOffEveryScreenComeBack)
{
    window.setOrigin({ 50, 37 });
    // This leaves the origin at (-450, -350), so neither bar is on any monitor.
    window.moveArrangementBy(-500, -400);
    window.bringBackIfOffScreen();
    Rect t = title().canvas().bounds();
    Rect s = side().canvas().bounds();
    EXPECT_GE(s.left, 0);
    EXPECT_GE(t.top, 0);
    // The bars come back to the top-left corner: side bar left 26 - 26 = 0, title bar top 13 - 13
    // = 0.
    EXPECT_EQ(window.origin(), (Point { 26, 13 }));
}

TEST_F(MainWindowFixture, BarsDroppedPartlyPastAnEdgeStayWhereTheyWereDropped)
{
    window.setOrigin({ 50, 37 });
    // The origin becomes (-10, 10), so the side bar's left is -36 and the title bar's top is -3.
    // Both bars are still partly visible, so nothing moves.
    window.moveArrangementBy(-60, -40);
    window.bringBackIfOffScreen();
    EXPECT_EQ(side().canvas().bounds().left, -36);
    EXPECT_EQ(title().canvas().bounds().top, -3);
    EXPECT_EQ(window.origin(), (Point { -10, 10 }));
}

TEST_F(MainWindowFixture, RequestsAnswerTheirCodes)
{
    window.setOrigin({ 50, 37 });
    MainWindowRequest args;
    // These codes are answered; the codes in the next loop are refused.
    for (int code : { 2, 8, 10, 11, 13, 14, 15, 16, 19, 20, 21, 22, 23 })
        EXPECT_TRUE(window.request(code, args)) << code;
    for (int code : { 0, 1, 6, 7, 9, 12, 17, 18, 24 })
        EXPECT_FALSE(window.request(code, args)) << code;

    // Code 13 fills args.rect with the title bar's bounds. Codes 19 (flag), 20 (value), 11 and 10
    // set topmost, alpha, and shown or hidden on the bars.
    ASSERT_TRUE(window.request(13, args));
    EXPECT_EQ(args.rect, title().canvas().bounds());
    args.flag = true;
    window.request(19, args);
    EXPECT_TRUE(title().canvas().isTopmost());
    EXPECT_TRUE(side().canvas().isTopmost());
    args.value = 128;
    window.request(20, args);
    EXPECT_EQ(title().canvas().alpha(), 128);
    window.request(11, args);
    EXPECT_TRUE(title().canvas().isVisible());
    window.request(10, args);
    EXPECT_FALSE(title().canvas().isVisible());
    EXPECT_FALSE(side().canvas().isVisible());
}

TEST_F(MainWindowFixture, TheRefreshAnimationTurnsOnlyWhileRefreshing)
{
    // Ticks before setRefreshing(true) leave the counter alone.
    for (int i = 0; i < 5; ++i)
        window.animationTick();
    EXPECT_EQ(side().animationCounter(), 0);
    window.setRefreshing(true);
    for (int i = 0; i < 47; ++i)
        window.animationTick();
    EXPECT_EQ(side().animationCounter(), 47);
    // The 48th tick wraps the counter to 0, so it cycles through 48 values.
    window.animationTick();
    EXPECT_EQ(side().animationCounter(), 0);
    window.animationTick();
    // The counter stands at 1 after the last tick; turning refreshing off puts it back to 0.
    window.setRefreshing(false);
    EXPECT_EQ(side().animationCounter(), 0);
}

TEST(TitleBarZones, ButtonsAtTheRightEnd)
{
    struct Case
    {
        int x;
        int y;
        TitleZone zone;
    };
    // The title bar is 104 by 13. Exit covers x 92..103, Minimize 79..91 and Help 65..78, and x 64
    // hits nothing. y 13 still counts, while 14 and -1 fall outside.
    const Case cases[] = {
        { 64, 5, TitleZone::None },
        { 65, 5, TitleZone::Help },
        { 78, 5, TitleZone::Help },
        { 79, 5, TitleZone::Minimize },
        { 91, 5, TitleZone::Minimize },
        { 92, 5, TitleZone::Exit },
        { 103, 13, TitleZone::Exit },
        { 100, 14, TitleZone::None },
        { 100, -1, TitleZone::None },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleBar::zoneAt(c.x, c.y, 104, 13), c.zone) << c.x << "," << c.y;
}

TEST(SideBarZones, PreferencesRefreshAndConnection)
{
    struct Case
    {
        int y;
        SideZone zone;
    };
    // The side bar is 65 tall. Preferences covers y 0..13, Refresh 14..52 and Connection 53..64.
    const Case cases[]
        = { { 0, SideZone::Preferences }, { 13, SideZone::Preferences }, { 14, SideZone::Refresh },
              { 52, SideZone::Refresh }, { 53, SideZone::Connection }, { 64, SideZone::Connection } };
    for (const Case& c : cases)
        EXPECT_EQ(SideBar::zoneAt(c.y, 65), c.zone) << c.y;

    // The Connection tip depends on both flags. With the first set it offers Disconnect and adds
    // the refresh note only when the second is also set; with the first clear it offers Connect.
    EXPECT_STREQ(SideBar::tipText(SideZone::Connection, true, true), "Disconnect (Stop Refresh)");
    EXPECT_STREQ(SideBar::tipText(SideZone::Connection, true, false), "Disconnect");
    EXPECT_STREQ(SideBar::tipText(SideZone::Connection, false, true), "Connect");
    EXPECT_STREQ(TitleBar::tipText(TitleZone::Exit), "Exit Nimbrel");
}

TEST_F(MainWindowFixture, TwoPressesOnTheTitleBarWithin300MsMinimize)
{
    struct Case
    {
        int64_t gap;
        bool minimizes;
    };
    int64_t base = 10'000;
    // A second press 299 ms after the first minimizes and one 300 ms after does not. base jumps
    // 100 seconds per case so a case never pairs with the previous one's press.
    for (Case c : { Case { 299, true }, Case { 300, false } }) {
        requests.commands.clear();
        title().leftDown({ 20, 5 }, base);
        title().leftUp({ 20, 5 });
        title().leftDown({ 20, 5 }, base + c.gap);
        title().leftUp({ 20, 5 });
        EXPECT_EQ(requests.sent(BarCommand::Minimize), c.minimizes) << c.gap;
        EXPECT_TRUE(requests.sent(BarCommand::Pressed));
        base += 100'000;
    }
}

TEST_F(MainWindowFixture, ButtonsActOnReleaseOverTheSameZoneOnly)
{
    window.setOrigin({ 50, 37 });
    // x 95 is in Exit, and moving to x 80 (Minimize) drops the pressed look. Releasing there sends
    // nothing.
    title().leftDown({ 95, 5 }, 1000);
    EXPECT_TRUE(title().isShownPressed());
    title().mouseMove({ 80, 5 }, true);
    EXPECT_FALSE(title().isShownPressed());
    title().leftUp({ 80, 5 });
    EXPECT_FALSE(requests.sent(BarCommand::Exit));

    // The presses at 1000 and 5000 ms are far apart, so this pair acts as a plain click rather
    // than a double press.
    title().leftDown({ 95, 5 }, 5000);
    title().leftUp({ 95, 5 });
    EXPECT_TRUE(requests.sent(BarCommand::Exit));

    // Pressing at y 30 is in Refresh and releasing at y 60 is in Connection, so neither acts. A
    // full click at y 60 sends SetOnline with 0.
    side().leftDown({ 10, 30 });
    side().mouseMove({ 10, 60 }, true);
    side().leftUp({ 10, 60 });
    EXPECT_FALSE(requests.sent(BarCommand::RefreshAll));
    side().leftDown({ 10, 60 });
    side().leftUp({ 10, 60 });
    ASSERT_FALSE(requests.commands.empty());
    EXPECT_EQ(requests.commands.back(), std::make_pair(BarCommand::SetOnline, 0));
}

TEST_F(MainWindowFixture, DraggingTheTitleBarMovesTheArrangement)
{
    window.setOrigin({ 50, 37 });
    title().leftDown({ 20, 5 }, 1000);
    // Dragging by (40, 20) moves the origin from (50, 50) to (90, 70), and the drag is not taken
    // as a press that minimizes.
    title().mouseMove({ 60, 25 }, true);
    title().leftUp({ 60, 25 });
    EXPECT_EQ(window.origin(), (Point { 90, 70 }));
    EXPECT_FALSE(requests.sent(BarCommand::Minimize));
}

TEST_F(MainWindowFixture, ARightClickAsksForTheMenuAtTheScreenPoint)
{
    window.setOrigin({ 50, 37 });
    side().rightUp({ 5, 6 });
    title().rightUp({ 7, 8 });
    ASSERT_EQ(requests.menus.size(), 2u);
    // Bar points are offset by each bar's top-left: side (24, 37) + (5, 6) and title (50, 37) +
    // (7, 8).
    EXPECT_EQ(requests.menus[0], (Point { 29, 43 }));
    EXPECT_EQ(requests.menus[1], (Point { 57, 45 }));
}

}
