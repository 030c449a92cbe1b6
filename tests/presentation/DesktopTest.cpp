/*
 * Drives a Desktop built over a FakeToolkit and a RecordingCommands object. The fixture opens the
 * main window with its title bar at (50, 50) and adds tiles for new TeskDocuments on chosen grid
 * cells. Tile positions follow from the grid origin, which sits 13 pixels below the title bar's
 * top, and from cells 26 pixels square. The tests also check which commands reach the application
 * and count the toolkit's posts: with holdPosts set, the toolkit keeps posts in held until
 * runHeld, so a test can count the queued passes before any of them runs.
 */
#include "presentation/Desktop.h"

#include "core/Ticker.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "presentation/ApplicationCommands.h"
#include "presentation/FakeToolkit.h"
#include "presentation/MainWindow.h"
#include "presentation/TeskTile.h"
#include "presentation/TitleBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Records the commands the desktop gives the Application.
struct RecordingCommands final : ApplicationCommands
{
    bool isMinimised() const override { return minimised; }
    // Both ignore their argument and only flip minimised, so a test can read the state that a bar
    // command left behind.
    void minimise(bool) override { minimised = true; }
    void restore(bool) override { minimised = false; }
    void bringToFront(bool) override { }
    bool online() const override { return isOnline; }
    void setOnline(bool value) override { isOnline = value; }
    // Every code is kept with its argument in arrival order and reported as handled; the
    // bar-command test compares this list with the single forward it expects.
    bool onCommand(int code, int argument) override
    {
        commands.push_back({ code, argument });
        return true;
    }

    bool minimised { false };
    bool isOnline { true };
    std::vector<std::pair<int, int>> commands;
};

struct DesktopFixture : ::testing::Test
{
    FakeToolkit toolkit;
    RecordingCommands application;
    // Origins passed to services.originChanged, in order; the arrangement test reads the last one.
    std::vector<Point> savedOrigins;
    int helpOpenings = 0;
    std::unique_ptr<Desktop> desktop;
    // Members are destroyed in reverse order of declaration, so the tiles go before the documents
    // they show, and both go before the desktop.
    std::vector<std::unique_ptr<TeskDocument>> documents;
    std::vector<std::unique_ptr<TileView>> tiles;

    void SetUp() override
    {
        DesktopServices services;
        // The lambdas capture the fixture, which outlives the desktop it owns.
        services.originChanged = [this](Point origin) { savedOrigins.push_back(origin); };
        services.openHelp = [this] { ++helpOpenings; };
        desktop = std::make_unique<Desktop>(toolkit, application, std::move(services));
        // A title bar at (50, 50) puts the grid origin at (50, 63), the top that tile rows are
        // counted from.
        desktop->createMainWindow({ 50, 50 });
    }

    TeskTile& addTile(int column, int row, bool shown = true)
    {
        // Names come from the count (t0.tesk, t1.tesk and so on), so each document is distinct.
        documents.push_back(std::make_unique<TeskDocument>("t" + std::to_string(documents.size()) + ".tesk"));
        tiles.push_back(desktop->createTile(*documents.back()));
        // createTile hands back a TileView; the cast relies on the desktop making TeskTiles.
        auto& tile = static_cast<TeskTile&>(*tiles.back());
        tile.setCell(column, row);
        // Seven by two cells of 26 pixels give the 182 by 52 bounds expected later.
        tile.setCellSize(7, 2);
        tile.setShown(shown);
        return tile;
    }
};

TEST_F(DesktopFixture, TheArrangementMovesTilesAndStoresTheOrigin)
{
    TeskTile& tile = addTile(1, 0);
    // Column 1 lies one 26-pixel cell right of the origin's x of 50; row 0 sits on the origin's y
    // of 63.
    EXPECT_EQ(tile.bounds().left, 50 + 26);
    EXPECT_EQ(tile.bounds().top, 63);
    // Moving by (10, 20) shifts the tile to (86, 83) and reports the new origin (60, 83) to the
    // services.
    desktop->mainWindow().moveArrangementBy(10, 20);
    EXPECT_EQ(tile.bounds().left, 86);
    EXPECT_EQ(tile.bounds().top, 83);
    ASSERT_FALSE(savedOrigins.empty());
    EXPECT_EQ(savedOrigins.back(), (Point { 60, 83 }));
}

TEST(DesktopStart, AStoredOriginComesBackAsStoredUnlessItLiesOffEveryScreen)
{
    struct Case
    {
        Point titleBarTopLeft;
        Point origin;
    };
    // The Application passes (screenx, screeny - 13).
    const Case cases[] = {
        { { 0, -13 }, { 0, 0 } },
        { { 10, -8 }, { 10, 5 } },
        { { 1900, 1070 }, { 1900, 1083 } },
        { { 5000, 3000 }, { 1816, 1028 } },
    };
    // The first three title bars map to origins 13 pixels lower with x kept, even at (1900, 1070);
    // the last lies off every screen of the toolkit and comes back as (1816, 1028).
    for (const Case& c : cases) {
        FakeToolkit toolkit;
        RecordingCommands application;
        // Each case gets a new toolkit and desktop with no services, so no case sees another's
        // origin.
        Desktop desktop(toolkit, application, DesktopServices {});
        desktop.createMainWindow(c.titleBarTopLeft);
        EXPECT_EQ(desktop.gridOrigin(), c.origin) << c.titleBarTopLeft.x << "," << c.titleBarTopLeft.y;
    }
}

TEST_F(DesktopFixture, TilesHeldBackByTheWindowSystemReturnToTheirCellsWhenTheArrangementMoves)
{
    TeskTile& first = addTile(0, 0);
    TeskTile& second = addTile(0, 2);
    TeskTile& third = addTile(7, 2);
    // Near the screen's edge the window manager kept the windows partly on screen and
    // reported those places: the tiles no longer stand on their cells.
    for (TeskTile* tile : { &second, &third }) {
        Rect b = tile->bounds();
        // Each of the two tiles is put 30 pixels left of its cell and 16 below the first tile's
        // top; the cells recorded in its layout stay as they were.
        tile->canvas().setBoundsFromWindow(b.movedTo(b.left - 30, first.bounds().top + 16));
    }
    // After the move every tile must stand on its own cell again rather than carry its off-cell
    // offset along.
    desktop->mainWindow().moveArrangementBy(-400, -300);
    Point origin = desktop->gridOrigin();
    struct Case
    {
        TeskTile* tile;
        int column, row;
    };
    for (Case c : { Case { &first, 0, 0 }, Case { &second, 0, 2 }, Case { &third, 7, 2 } }) {
        // Column times 100 plus row names the failing case, e.g. 702 for the third tile.
        SCOPED_TRACE(c.column * 100 + c.row);
        EXPECT_EQ(c.tile->bounds(), Rect::fromSize(origin.x + 26 * c.column, origin.y + 26 * c.row, 182, 52));
        EXPECT_EQ(c.tile->layout().nx, c.column);
        EXPECT_EQ(c.tile->layout().ny, c.row);
    }
}

TEST_F(DesktopFixture, TheTitleBarsHelpButtonOpensTheHelpPageOnce)
{
    TitleBar& title = *desktop->mainWindow().titleBar();
    // A point 30 pixels in from the title bar's right edge hits the help button.
    int help = title.canvas().bounds().width() - 30;
    // The press carries a time of 1000; only the release that follows opens help.
    title.leftDown({ help, 5 }, 1000);
    EXPECT_EQ(helpOpenings, 0) << "a button acts on release";
    title.leftUp({ help, 5 });
    EXPECT_EQ(helpOpenings, 1);
    EXPECT_TRUE(title.canvas().isVisible()) << "help leaves the arrangement where it is";
}

TEST_F(DesktopFixture, MinimiseAndRestoreHideAndShowExactlyTheShownTiles)
{
    TeskTile& shown = addTile(0, 0);
    TeskTile& hidden = addTile(0, 2, false);
    // Minimise hides every tile, shown or not; restore brings back only those whose shown flag is
    // set, and leaves that flag as it was.
    desktop->minimise(false);
    EXPECT_FALSE(shown.canvas().isVisible());
    EXPECT_FALSE(hidden.canvas().isVisible());
    // Without a tray the bars stay, so the tiles can come back.
    EXPECT_TRUE(desktop->mainWindow().titleBar()->canvas().isVisible());
    desktop->restore(false);
    EXPECT_TRUE(shown.canvas().isVisible());
    EXPECT_FALSE(hidden.canvas().isVisible());
    EXPECT_TRUE(shown.isShown());
    EXPECT_FALSE(hidden.isShown());
}

TEST_F(DesktopFixture, TheBarsCommandsReachTheApplicationAndWithoutATrayAPressRestores)
{
    struct Case
    {
        bool minimised;
        BarCommand code;
        bool minimisedAfter;
        bool forwarded;
    };
    const Case cases[] = {
        { false, BarCommand::Pressed, false, true },
        { true, BarCommand::Pressed, false, true },
        { true, BarCommand::Minimize, false, false },
        { false, BarCommand::Minimize, false, true },
        { true, BarCommand::RefreshAll, true, true },
    };
    // Pressed is always forwarded, and when minimised it also restores. Minimize while minimised
    // restores without forwarding; otherwise it is forwarded, and the application's own minimise
    // is not called. RefreshAll is forwarded and leaves the state alone. The argument 3 travels
    // with each forward.
    for (const Case& c : cases) {
        application.minimised = c.minimised;
        application.commands.clear();
        desktop->command(c.code, 3);
        int code = static_cast<int>(c.code);
        EXPECT_EQ(application.minimised, c.minimisedAfter) << code;
        std::vector<std::pair<int, int>> expected;
        if (c.forwarded)
            expected.push_back({ code, 3 });
        EXPECT_EQ(application.commands, expected) << code;
    }
    // setOnline passes straight through to the application's flag.
    desktop->setOnline(false);
    EXPECT_FALSE(application.isOnline);
}

TEST_F(DesktopFixture, AlwaysOnTopAndAlphaReachBarsAndTiles)
{
    TeskTile& tile = addTile(0, 0);
    // Both settings are applied after the tile exists and must reach it as well as the title bar.
    desktop->applyAlwaysOnTop(true);
    desktop->applyAlpha(100);
    EXPECT_TRUE(tile.canvas().isTopmost());
    EXPECT_TRUE(desktop->mainWindow().titleBar()->canvas().isTopmost());
    EXPECT_EQ(tile.canvas().alpha(), 100);
    EXPECT_EQ(desktop->mainWindow().titleBar()->canvas().alpha(), 100);
}

TEST_F(DesktopFixture, TheWheelGoesToTheShownTileUnderThePointer)
{
    TeskTile& upper = addTile(0, 0);
    TeskTile& lower = addTile(0, 2);
    TeskTile& hidden = addTile(0, 4, false);
    for (TeskTile* tile : { &upper, &lower, &hidden }) {
        // Ten items of height 13 give 130 pixels of content, more than the tile's 52, so there is
        // room to scroll.
        for (int i = 0; i < 10; ++i) {
            auto item = std::make_unique<TeskItem>(tile->document());
            item->setTitleAsRead("item");
            TeskItem* raw = item.get();
            tile->document().restoreItem(std::move(item));
            // The size is set through the raw pointer after restoreItem has taken ownership;
            // measureContent then reads the sizes of all ten items.
            raw->setSize({ 30, 13 });
        }
        tile->measureContent();
    }
    Rect b = lower.bounds();
    // A point 40 right of and 20 below the lower tile's corner lies inside it. One notch of -120
    // scrolls that tile by one item height, -13, and leaves the upper tile at 0.
    EXPECT_TRUE(desktop->routeWheel({ b.left + 40, b.top + 20 }, -120));
    EXPECT_EQ(lower.scrollY(), -13);
    EXPECT_EQ(upper.scrollY(), 0);

    Rect h = hidden.bounds();
    // The hidden tile takes no wheel at its own bounds. With the third argument set the wheel is
    // refused, and the lower tile's scroll stays at -13.
    EXPECT_FALSE(desktop->routeWheel({ h.left + 40, h.top + 20 }, -120));
    EXPECT_FALSE(desktop->routeWheel({ b.left + 40, b.top + 20 }, -120, true)) << "a dialog holds the input";
    EXPECT_EQ(lower.scrollY(), -13);
}

TEST_F(DesktopFixture, ANewTileGoesToAFreeCell)
{
    addTile(0, 0);
    TeskTile& second = addTile(0, 0);
    // The second tile was put on the first tile's cell; placing it finds the next free cell, row
    // 2, just below the first tile's two rows, at top 63 + 52 = 115.
    desktop->placeTile(second, false);
    EXPECT_EQ(second.layout().nx, 0);
    EXPECT_EQ(second.layout().ny, 2);
    EXPECT_EQ(second.bounds().top, 63 + 52);
}

TEST_F(DesktopFixture, TheTilesThatMoveShareOneQueuedPassPerTick)
{
    TeskTile& busy = addTile(0, 0);
    TeskTile& other = addTile(0, 2);
    TeskTile& resting = addTile(0, 4);
    for (TeskTile* tile : { &busy, &other, &resting })
        tile->runTick(0);
    // Countdowns on the first two documents keep busy and other moving; resting's document has
    // none.
    documents[0]->setCountdown(50);
    documents[1]->setCountdown(50);

    toolkit.holdPosts = true;
    // Nine ticks over three tiles, with posts held, must leave a single queued pass.
    for (int pass = 0; pass < 3; ++pass) {
        for (TeskTile* tile : { &busy, &other, &resting })
            tile->tick(0, 1000);
    }
    EXPECT_EQ(toolkit.held.size(), 1u);
    toolkit.cursorReads = 0;
    // Running that pass advances each moving tile's activity frame once and leaves resting at 0.
    toolkit.runHeld();
    EXPECT_EQ(busy.activityFrame(), 1);
    EXPECT_EQ(other.activityFrame(), 1);
    EXPECT_EQ(resting.activityFrame(), 0);
    // Nothing hovered: the pass never asks the window system where the pointer is.
    EXPECT_EQ(toolkit.cursorReads, 0);

    // Two hovered tiles share one look at the pointer.
    busy.setHovering(true);
    other.setHovering(true);
    // Both hovered tiles tick at 1100 and share the one pass they queue.
    busy.tick(0, 1100);
    other.tick(0, 1100);
    toolkit.runHeld();
    EXPECT_EQ(toolkit.cursorReads, 1);
    busy.setHovering(false);
    other.setHovering(false);

    // Nothing moving: the ticker's passes post nothing.
    documents[0]->setCountdown(0);
    documents[1]->setCountdown(0);
    for (TeskTile* tile : { &busy, &other, &resting })
        tile->runTick(0);
    // With the countdowns at zero, neither the desktop's ticks nor the tiles' ticks at 2000 queue
    // anything.
    for (int pass = 0; pass < 10; ++pass) {
        desktop->tick(0, 0);
        for (TeskTile* tile : { &busy, &other, &resting })
            tile->tick(0, 2000);
    }
    EXPECT_TRUE(toolkit.held.empty());
}

TEST_F(DesktopFixture, RequestsToBringTheDesktopForwardMadeTogetherRaiseEachTileOnce)
{
    toolkit.recordRepaints = true;
    for (int i = 0; i < 4; ++i)
        addTile(0, 2 * i);
    // Raises are counted only from here, so those made while the four tiles were created do not
    // count.
    toolkit.raises = 0;
    toolkit.holdPosts = true;
    // As restoring Tesks at start asks once per Tesk.
    for (int i = 0; i < 4; ++i)
        desktop->bringToFront(true);
    // The four requests made while posts are held coalesce: running them raises each of the four
    // tiles once.
    toolkit.runHeld();
    EXPECT_EQ(toolkit.raises, 4);

    // Later requests still raise them.
    desktop->bringToFront(true);
    toolkit.runHeld();
    // A request made after the held ones ran is not merged with them and raises all four again, 8
    // in total.
    EXPECT_EQ(toolkit.raises, 8);
}

}

namespace {

TEST_F(DesktopFixture, PassesThatOnlyAutoscrollsAskForComeEveryOtherTick)
{
    TeskTile& scrolling = addTile(0, 0);
    TeskTile& other = addTile(0, 2);
    toolkit.holdPosts = true;
    // Runs a step, notes how many posts it left held, then runs them so that the next step starts
    // with none.
    auto postsAfter = [&](auto&& step) {
        step();
        const size_t posts = toolkit.held.size();
        toolkit.runHeld();
        return posts;
    };

    // Long after the last pass: at once.
    EXPECT_EQ(postsAfter([&] { desktop->requestPass(scrolling, 1000, true); }), 1u);
    // A tick later it waits for the next tick, which the ticker is asked for.
    EXPECT_EQ(postsAfter([&] {
        // A request with the third argument true, 25 ms after the pass at 1000, posts nothing, and
        // the desktop tick at the same time keeps it waiting.
        desktop->requestPass(scrolling, 1025, true);
        desktop->tick(0, 1025);
    }),
        0u);
    // A result of 0 asks the ticker for the next tick, which at 1050 queues the waiting pass;
    // after that no tick is needed.
    EXPECT_EQ(desktop->msUntilNextTick(0, 1025), 0u);
    EXPECT_EQ(postsAfter([&] { desktop->tick(0, 1050); }), 1u);
    EXPECT_EQ(desktop->msUntilNextTick(0, 1050), Ticker::notNeeded);

    // Anything else is queued at once, however soon after a pass.
    EXPECT_EQ(postsAfter([&] { desktop->requestPass(other, 1060, false); }), 1u);

    // A waiting tile that such a pass served costs no pass of its own.
    EXPECT_EQ(postsAfter([&] {
        // The request at 1075 waits, while the one at 1076 queues a pass at once. That pass serves
        // the waiting tile too, so the ticks at 1100 and 1125 post nothing.
        desktop->requestPass(scrolling, 1075, true);
        desktop->requestPass(other, 1076, false);
    }),
        1u);
    EXPECT_EQ(postsAfter([&] {
        desktop->tick(0, 1100);
        desktop->tick(0, 1125);
    }),
        0u);
}

TEST_F(DesktopFixture, OneQueuedPassServesTheTilesThatAskedAndSkipsOneThatWent)
{
    TeskTile& first = addTile(0, 0);
    TeskTile& resting = addTile(0, 2);
    TeskTile& second = addTile(0, 4);
    TeskTile& leaving = addTile(0, 6);
    // What showing them left to do is done: only a tile marked again moves.
    for (TeskTile* tile : { &first, &resting, &second, &leaving })
        tile->runTick(0);
    // Resting needs no ticks, so it cannot queue a pass in what follows.
    ASSERT_FALSE(resting.needsTicks());

    toolkit.holdPosts = true;
    for (TeskTile* tile : { &first, &second, &leaving })
        tile->markDirty();
    for (TeskTile* tile : { &first, &resting, &second, &leaving })
        tile->tick(0, 1000);
    // Three dirty tiles ticking at 1000 share one queued pass, and resting is not marked pending.
    EXPECT_EQ(toolkit.held.size(), 1u);
    EXPECT_FALSE(resting.isPassPending());

    // A tile that goes before the pass runs is not visited by it.
    tiles.pop_back();
    // The pop just above destroyed leaving; the held pass that runs next must still serve first
    // and second, and later posts run as they are made.
    toolkit.holdPosts = false;
    toolkit.runHeld();
    EXPECT_FALSE(first.isPassPending());
    EXPECT_FALSE(first.isDirty());
    EXPECT_FALSE(second.isPassPending());
    EXPECT_FALSE(second.isDirty());

    // Once served, a tile that asks again gets the next pass.
    first.markDirty();
    // With posts no longer held, the pass that first asks for runs during this tick, so first is
    // clean right after it.
    first.tick(0, 1025);
    EXPECT_FALSE(first.isDirty());
}

}
