/*
 * Tests TeskTile, which shows one Tesk document's items as a scrolled list placed on a grid. It
 * covers cell placement and snapping, drag modes chosen by where a press lands, wheel and drag
 * scrolling held within the list, and lazy title measuring. It also covers hover tips, autoscroll
 * with its pauses, hover zoom of small tiles, clicks, the context menu, restoring saved layouts,
 * and how ticks ask the host for animation passes. TileFixture builds a FakeToolkit, a
 * FakeTileHost that records requests, and a document, then places a 7 by 2 tile at cell (0, 0).
 * Items get fixed sizes, followed by measureContent. On this grid, cell (c, r) starts at x = 50 +
 * 26c and y = 63 + 26r, so a 7 by 2 tile is 182 by 52.
 */
#include "presentation/TeskTile.h"

#include "core/JobPool.h"
#include "core/Ticker.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "gfx/DrawSurface.h"
#include "presentation/FakeTileHost.h"
#include "presentation/FakeToolkit.h"
#include "presentation/HoverTips.h"
#include "presentation/SkinRegistry.h"
#include "presentation/SkinnedTileRenderer.h"
#include "presentation/TileResources.h"
#include "support/Eventually.h"
#include "support/TemporaryFolder.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int WheelDown = 0xFF88; // -120 as a 16-bit wheel delta
constexpr int WheelUp = 120;

// A saved layout: the cell and the size, the zoomed size as large.
TileLayout savedLayout(int nx, int ny, uint32_t nw = 7, uint32_t nh = 2)
{
    TileLayout layout;
    layout.nx = nx;
    layout.ny = ny;
    layout.nw = nw;
    layout.nh = nh;
    layout.zw = nw;
    layout.zh = nh;
    return layout;
}

// Members are built in order, so host and tile find the toolkit and document already made.
struct TileFixture : ::testing::Test
{
    FakeToolkit toolkit;
    FakeTileHost host { toolkit };
    TeskDocument document { "test.tesk" };
    std::unique_ptr<TeskTile> tile = std::make_unique<TeskTile>(document, host, toolkit);

    // A 7 by 2 tile at cell (0, 0): its item view is 154 by 43.
    void SetUp() override
    {
        tile->setCell(0, 0);
        tile->setCellSize(7, 2);
    }

    // The document takes ownership of the item. The returned pointer stays usable while the
    // document keeps the item. measureContent runs after the size is set, so the content height
    // and scroll limits include the new item.
    TeskItem* addItem(const std::string& title, int height = 13, bool visited = false, int width = 40)
    {
        auto item = std::make_unique<TeskItem>(document);
        item->setTitleAsRead(title);
        item->setVisited(visited);
        TeskItem* raw = item.get();
        document.restoreItem(std::move(item));
        raw->setSize({ width, height });
        tile->measureContent();
        return raw;
    }

    // Restores the tile from a saved layout, as the collection does at start.
    void restore(const TileLayout& layout)
    {
        document.setLayout(layout);
        tile->placeAtSavedPosition();
    }

    void addItems(int count, int height = 13)
    {
        for (int i = 0; i < count; ++i)
            addItem("item " + std::to_string(i), height);
    }

    // Answers the menu with 0 and returns the entries the tile offered, as the fake toolkit
    // recorded them.
    std::vector<std::string> menu()
    {
        toolkit.menuAnswer = 0;
        tile->showMenu({ 40, 30 });
        return toolkit.lastMenu;
    }
};

TEST_F(TileFixture, TheItemViewFollowsTheBounds)
{
    struct Case
    {
        int columns;
        int rows;
        int viewWidth;
        int viewHeight;
    };
    // The cases pin the item view size for three tile shapes.
    for (Case c : { Case { 7, 2, 154, 43 }, Case { 7, 1, 128, 17 }, Case { 3, 4, 50, 95 } }) {
        tile->setCellSize(c.columns, c.rows);
        EXPECT_EQ(tile->viewWidth(), c.viewWidth) << c.columns << "x" << c.rows;
        EXPECT_EQ(tile->viewHeight(), c.viewHeight) << c.columns << "x" << c.rows;
    }
}

TEST_F(TileFixture, SnappingRoundsToTheNearerGridLine)
{
    struct Case
    {
        int dx;
        int dy;
        int column;
        int row;
    };
    // A left or top edge 14 pixels past a grid line goes on to the next; 13 pixels goes back.
    const Case cases[] = { { 14, 0, 3, 1 }, { 13, 0, 2, 1 }, { -13, 0, 1, 1 }, { -12, 0, 2, 1 },
        { 0, 14, 2, 2 }, { 0, 13, 2, 1 } };
    for (const Case& c : cases) {
        tile->setCell(2, 1);
        Rect b = tile->bounds();
        tile->setTileBounds({ b.left + c.dx, b.top + c.dy, b.right + c.dx, b.bottom + c.dy });
        tile->snapToGrid(true);
        TileLayout layout = tile->layout();
        EXPECT_EQ(layout.nx, c.column) << c.dx << "," << c.dy;
        EXPECT_EQ(layout.ny, c.row) << c.dx << "," << c.dy;
        // The tile keeps its 182 by 52 size at its new cell.
        EXPECT_EQ(tile->bounds(), Rect::fromSize(50 + 26 * c.column, 63 + 26 * c.row, 182, 52));
    }
}

TEST_F(TileFixture, ResizingStopsAtOneCell)
{
    Rect b = tile->bounds();
    // A press 3 pixels inside the bottom-right corner.
    tile->leftDown({ b.width() - 3, b.height() - 3 }, 1000);
    EXPECT_EQ(tile->dragMode(), TileDragMode::ResizeBottomRight);
    tile->mouseMove({ -300, -300 }, true, 1100);
    // Dragging far up and to the left stops at one 26 by 26 cell, with the top-left corner kept.
    EXPECT_EQ(tile->bounds(), Rect::fromSize(b.left, b.top, 26, 26));
    tile->leftUp({ -300, -300 }, 1200);
    TileLayout layout = tile->layout();
    EXPECT_EQ(layout.nw, 1u);
    EXPECT_EQ(layout.nh, 1u);
    // A tile reduced to a single cell counts as small.
    EXPECT_TRUE(tile->isSmall());
}

TEST_F(TileFixture, AScrolledListFollowsTheBottomEdgeGrownStraightDownOrByTheRightCorner)
{
    struct Case
    {
        const char* what;
        bool fromLeft;
        bool fromRight;
        int scrollAfter;
    };
    // 10 items of 13 in a view of 43; scrolled by 39, grown by 20.
    const Case cases[] = {
        { "bottom edge", false, false, -19 },
        { "bottom-right corner", false, true, -19 },
        { "bottom-left corner", true, false, -39 },
    };
    addItems(10);
    for (const Case& c : cases) {
        tile->setCell(0, 0);
        tile->setCellSize(7, 2);
        tile->setScrollY(-39);
        const Rect b = tile->bounds();
        // x is 3 for the left corner, width - 3 for the right one and 60 for the bottom edge
        // between them. y is 2 above the bottom.
        const Point press { c.fromLeft ? 3 : c.fromRight ? b.width() - 3 : 60, b.height() - 2 };
        tile->leftDown(press, 1000);
        // The bottom edge goes where the pointer is.
        tile->mouseMove({ press.x, b.height() + 20 }, true, 1100);
        // Edge and bottom-right growth keep the list's end in place, so the scroll moves from -39
        // to -39 + 20 = -19. A bottom-left drag leaves the scroll at -39.
        EXPECT_EQ(tile->bounds().height(), b.height() + 20) << c.what;
        EXPECT_EQ(tile->scrollY(), c.scrollAfter) << c.what;
        // Releasing ends the drag, so the next case starts from no drag.
        tile->leftUp({ press.x, b.height() + 20 }, 1200);
    }
}

TEST_F(TileFixture, APressChoosesTheDragModeByItsZone)
{
    struct Case
    {
        Point at;
        TileDragMode mode;
    };
    // 182 by 52, title band 5.
    const Case cases[] = {
        { { 50, 8 }, TileDragMode::Move },
        { { 9, 43 }, TileDragMode::ResizeBottomLeft },
        { { 5, 20 }, TileDragMode::ResizeLeft },
        { { 9, 20 }, TileDragMode::Pending },
        { { 173, 43 }, TileDragMode::ResizeBottomRight },
        { { 177, 20 }, TileDragMode::ResizeRight },
        { { 173, 20 }, TileDragMode::Pending },
        { { 80, 47 }, TileDragMode::ResizeBottom },
        { { 80, 46 }, TileDragMode::Pending },
        { { 80, 9 }, TileDragMode::Pending },
    };
    for (const Case& c : cases) {
        tile->leftDown(c.at, 1000);
        EXPECT_EQ(tile->dragMode(), c.mode) << c.at.x << "," << c.at.y;
        // Released 4000 ms later, so no click opens. The tile is put back because a move or resize
        // may have shifted it.
        tile->leftUp(c.at, 5000);
        tile->setCell(0, 0);
        tile->setCellSize(7, 2);
    }
}

TEST_F(TileFixture, TheWheelStepsByWholeItemsWithinTheList)
{
    // The end is -91: seven items (7 × 13) scrolled off, leaving 39 of the list in the 43-pixel
    // view.
    addItems(10); // 130 pixels in a 43-pixel view
    struct Case
    {
        int from;
        int delta;
        int to;
    };
    const Case cases[] = {
        { 0, WheelUp, 0 }, // the top: nothing
        { 0, WheelDown, -13 },
        { -78, WheelDown, -91 },
        { -91, WheelDown, -91 }, // the end: nothing
        { -26, WheelUp, -13 },
        { -5, 0, 0 }, // less than half of the top item hidden: shown whole
        { -9, 0, -13 }, // more than half hidden: the next starts at the top
        { -13, 0, -13 },
    };
    for (const Case& c : cases) {
        tile->setScrollY(c.from);
        // A delta of 0 only snaps the scroll to a whole item.
        tile->scrollBy(c.delta);
        EXPECT_EQ(tile->scrollY(), c.to) << c.from << " by " << c.delta;
    }
}

TEST_F(TileFixture, TheWheelDoesNothingWhenTheListFits)
{
    // 3 items take 39 pixels, less than the 43-pixel view.
    addItems(3);
    tile->scrollBy(WheelDown);
    EXPECT_EQ(tile->scrollY(), 0);
}

TEST_F(TileFixture, DragScrollingStaysWithinTheList)
{
    addItems(9, 13);
    // The list is 130 high and 300 wide in a 154 by 43 view.
    addItem("a wide one", 13, false, 300); // 130 high, 300 wide in a 154 by 43 view
    Rect b = tile->bounds();
    tile->leftDown({ 60, 20 }, 1000);
    EXPECT_EQ(tile->dragMode(), TileDragMode::Pending);
    // A 2-pixel move turns the pending press into a scroll drag.
    tile->mouseMove({ 60, 22 }, true, 1010);
    EXPECT_EQ(tile->dragMode(), TileDragMode::Scroll);
    EXPECT_EQ(tile->scrollY(), 0);

    tile->mouseMove({ -400, -300 }, true, 1020);
    // Held at the list's far ends: 154 - 300 = -146 across and 43 - 130 - 1 = -88 down.
    EXPECT_EQ(tile->scrollX(), 154 - 300);
    EXPECT_EQ(tile->scrollY(), 43 - 130 - 1);
    tile->mouseMove({ 60, 5 }, true, 1030);
    // The scroll follows the pointer's offset from the press, not the sum of moves: 5 - 20 = -15.
    EXPECT_EQ(tile->scrollY(), -15);
    tile->mouseMove({ 400, 400 }, true, 1040);
    EXPECT_EQ(tile->scrollX(), 0);
    EXPECT_EQ(tile->scrollY(), 0);

    tile->mouseMove({ 60, -12 }, true, 1050);
    // The pointer at -12 gives -32 at release. That is 2 items and 6 pixels, and 6 is less than
    // half of 13, so the snap lands on -26.
    tile->leftUp({ 60, -12 }, 1060);
    EXPECT_EQ(tile->dragMode(), TileDragMode::None);
    EXPECT_EQ(tile->scrollX(), 0);
    EXPECT_EQ(tile->scrollY(), -26); // snapped to a whole item
    EXPECT_EQ(tile->bounds(), b);
}

TEST_F(TileFixture, TitlesAreMeasuredOnlyWhenAPaintReachesThemOrTheWidestIsAskedFor)
{
    // No size is set, so each item counts 13 high for the content height without its title being
    // measured.
    for (int i = 0; i < 200; ++i) {
        auto item = std::make_unique<TeskItem>(document);
        item->setTitleAsRead("headline " + std::to_string(i) + (i == 150 ? " and the longest of all" : ""));
        document.restoreItem(std::move(item));
    }
    tile->measureContent();
    EXPECT_EQ(tile->contentHeight(), 200 * 13);
    EXPECT_TRUE(host.measuredTitles.empty()) << host.measuredTitles.front();

    // The 43-pixel view shows the first items: only those are laid out.
    TileResources resources;
    SkinRegistry skins { SkinLoader("/nonexistent", nullptr), nullptr };
    SkinnedTileRenderer renderer(resources, skins);
    // Painting through a real renderer makes the tile lay out visible titles through the host.
    host.tileRenderer = &renderer;
    QImage image(182, 52, QImage::Format_ARGB32_Premultiplied);
    // The second paint must not measure the same titles again.
    for (int paint = 0; paint < 2; ++paint) {
        QPainter painter(&image);
        DrawSurface surface(painter);
        tile->paint(surface, 0, 0, 182, 52);
    }
    ASSERT_FALSE(host.measuredTitles.empty());
    // At most 5 titles are measured, because the 43-pixel view only reaches the first few items.
    EXPECT_LE(host.measuredTitles.size(), 5u);
    EXPECT_EQ(host.measuredTitles.front(), "headline 0");

    // A sideways drag needs the widest: every other item is measured, once.
    size_t painted = host.measuredTitles.size();
    // In the fake host each character measures 6 pixels, so the widest title sets the content
    // width.
    EXPECT_EQ(tile->contentWidth(), 6 * static_cast<int>(std::string("headline 150 and the longest of all").size()));
    EXPECT_EQ(host.measuredTitles.size(), 200u);
    // Measuring picks up at the first title the paints did not reach.
    EXPECT_EQ(host.measuredTitles[painted], "headline " + std::to_string(painted));
    tile->contentWidth();
    // A second call measures nothing new.
    EXPECT_EQ(host.measuredTitles.size(), 200u);
    // Cleared because the renderer is a local of this test and the host outlives it.
    host.tileRenderer = nullptr;
}

// Records the tips a tile asks for.
struct RecordingTips final : HoverTips
{
    struct Tip
    {
        Point at;
        std::string title;
        std::string body;
    };
    std::vector<Tip> shown;

    void showTip(Point at, std::string_view title, std::string_view body, TipKind) override
    {
        shown.push_back({ at, std::string(title), std::string(body) });
    }
    void hideTip() override { }
    int tipKind() const override { return -1; }
    bool showsTitle(std::string_view) const override { return false; }
};

TEST_F(TileFixture, AnItemsTipStandsBelowTheItemAlsoWhereTheListRepeatsBelowItsEnd)
{
    RecordingTips tips;
    host.hoverTips = &tips;
    addItems(5);
    // Only items 1 and 4 get notes, so only they have a tip body.
    for (TeskItem* item : { document.visibleItems().at(1), document.visibleItems().at(4) })
        item->setNote("about " + item->title().value_or(""));
    // Scrolled so that item 4 shows at the top (5 to 18) and the list starts again below it:
    // item 0 at 18, item 1 at 31.
    tile->setScrollY(-52);
    const Rect b = tile->bounds();
    struct Case
    {
        int y;
        const char* title;
        int itemBottom;
    };
    for (Case c : { Case { 10, "item 4", 18 }, Case { 35, "item 1", 44 } }) {
        // Moving to another point first makes each case a new hover that asks for its own tip.
        tile->mouseMove({ 10, 22 }, false, 1000);
        tips.shown.clear();
        tile->mouseMove({ 60, c.y }, false, 1010);
        ASSERT_EQ(tips.shown.size(), 1u) << c.title;
        EXPECT_EQ(tips.shown[0].title, c.title);
        // The tip stands 13 pixels in from the tile's left and at the bottom of the item the
        // pointer is over.
        EXPECT_EQ(tips.shown[0].at, (Point { b.left + 13, b.top + c.itemBottom }));
    }
    host.hoverTips = nullptr;
}

// Ticks until the autoscroll stops at an item; the pause it chose.
int scrollToNextPause(TeskTile& tile)
{
    tile.setAutoscrollPause(0);
    for (int i = 0; i < 200; ++i) {
        tile.autoscrollStep();
        if (tile.autoscrollPause() > 0)
            return tile.autoscrollPause();
    }
    return 0;
}

TEST_F(TileFixture, AutoscrollPausesLongerOnUnreadItems)
{
    host.settings.autoscroll = true;
    // The first item is read and the second unread, so the first stop is the second item at the
    // top (-13).
    addItem("first", 13, true);
    TeskItem* second = addItem("second", 13, false);
    addItems(8);
    tile->setHasUnread(true);

    int pause = scrollToNextPause(*tile);
    EXPECT_EQ(tile->scrollY(), -13);
    // A stop on an unread item waits 140 steps.
    EXPECT_EQ(pause, 140);

    second->setVisited(true);
    tile->setScrollY(0);
    // Once read, the same stop waits only 4.
    EXPECT_EQ(scrollToNextPause(*tile), 4);

    // Two ticks per pixel while moving.
    tile->setScrollY(0);
    tile->setAutoscrollPause(0);
    for (int i = 0; i < 9; ++i)
        tile->autoscrollStep();
    // 9 steps from a zero pause move 5 pixels: the first step moves, and every second step after
    // it.
    EXPECT_EQ(tile->scrollY(), -5);
}

TEST_F(TileFixture, AutoscrollWrapsAtTheEndAndWaitsOnAReadList)
{
    host.settings.autoscroll = true;
    addItems(10);
    tile->setHasUnread(true);
    // -129 is one pixel short of the 130-pixel list's end, so the next step goes back to the top.
    tile->setScrollY(-129);
    tile->setAutoscrollPause(0);
    tile->autoscrollStep();
    EXPECT_EQ(tile->scrollY(), 0);

    // With nothing unread the autoscroll stays put.
    tile->setHasUnread(false);
    tile->setScrollY(-20);
    tile->setAutoscrollPause(0);
    for (int i = 0; i < 10; ++i)
        tile->autoscrollStep();
    EXPECT_EQ(tile->scrollY(), -20);
}

TEST_F(TileFixture, ASmallTileGrowsAfterTheDelayAndShrinksAfterTheFade)
{
    tile->setCellSize(2, 1);
    tile->setZoomSize(7, 2);
    tile->setSmall(true);
    tile->setHovering(true);
    Rect normal = tile->bounds();

    // 24 hover steps only count up and do not zoom.
    for (int i = 0; i < 24; ++i)
        tile->hoverStep(true);
    EXPECT_EQ(tile->hoverCounter(), 24);
    EXPECT_EQ(tile->zoomStep(), 0);
    EXPECT_EQ(tile->bounds(), normal);
    // The 25th step starts the zoom, makes this tile the active one and asks once to bring it to
    // the front.
    tile->hoverStep(true);
    EXPECT_EQ(tile->zoomStep(), 1);
    EXPECT_EQ(host.active, tile.get());
    EXPECT_EQ(host.frontRequests, 1);
    for (int i = 0; i < 7; ++i)
        tile->hoverStep(true);
    EXPECT_EQ(tile->zoomStep(), 8);
    // After 8 zoom steps it is the full 7 by 2 size, with the top-left corner kept.
    EXPECT_EQ(tile->bounds(), Rect::fromSize(normal.left, normal.top, 182, 52));

    // Off the tile, the counter falls back over 24 steps while the tile stays zoomed. 8 more steps
    // shrink it.
    for (int i = 0; i < 24; ++i)
        tile->hoverStep(false);
    EXPECT_EQ(tile->hoverCounter(), 0);
    EXPECT_EQ(tile->zoomStep(), 8);
    for (int i = 0; i < 8; ++i)
        tile->hoverStep(false);
    EXPECT_EQ(tile->zoomStep(), 0);
    EXPECT_EQ(tile->bounds(), normal);
}

TEST_F(TileFixture, AClickOpensWithin400Ms)
{
    addItems(3);
    struct Case
    {
        int hovered;
        int64_t held;
        int32_t click;
    };
    const Case cases[] = {
        { 1, 399, 1 },
        { 1, 400, TeskDocument::NoClick },
        { -1, 100, TeskDocument::TitleClick },
    };
    for (const Case& c : cases) {
        document.setPendingClick(TeskDocument::NoClick);
        tile->leftDown({ 60, 20 }, 10'000);
        // The hovered item is set between press and release, as a pointer move would set it.
        tile->setHoveredItem(c.hovered);
        tile->leftUp({ 60, 20 }, 10'000 + c.held);
        EXPECT_EQ(document.pendingClick(), c.click) << c.hovered << " held " << c.held;
    }
}

TEST_F(TileFixture, AClickOnAnEmptyTesksListOpensItsSetup)
{
    // With no items and a setup available, a click opens the setup and leaves no pending click.
    host.setupExists = true;
    tile->leftDown({ 60, 20 }, 1000);
    tile->leftUp({ 60, 20 }, 1100);
    EXPECT_EQ(host.setupsOpened, 1);
    EXPECT_EQ(document.pendingClick(), TeskDocument::NoClick);
}

TEST_F(TileFixture, TheContextMenuShowsWhatTheStateAllows)
{
    using Menu = std::vector<std::string>;
    EXPECT_EQ(menu(), (Menu { "Refresh", "-", "Hide Tesk", "Delete Tesk", "-", "Tesk Setup" }));

    // A running countdown turns Refresh into Stop Refresh, and developer mode adds Reload Tesk.
    document.setCountdown(5);
    host.developer = true;
    EXPECT_EQ(
        menu(), (Menu { "Stop Refresh", "-", "Hide Tesk", "Delete Tesk", "Reload Tesk", "-", "Tesk Setup" }));
    document.setCountdown(0);
    host.developer = false;

    // Once there are items, Dismiss All Items and Delete Visited Items appear.
    addItem("read", 13, true);
    addItem("unread", 13, false);
    EXPECT_EQ(menu(),
        (Menu { "Refresh", "-", "Dismiss All Items", "Delete Visited Items", "-", "Hide Tesk", "Delete Tesk",
            "-", "Tesk Setup" }));
    // Over unread item 1, both per-item actions appear.
    tile->setHoveredItem(1);
    EXPECT_EQ(menu(),
        (Menu { "Refresh", "-", "Dismiss All Items", "Delete Visited Items", "Dismiss This Item",
            "Delete This Item", "-", "Hide Tesk", "Delete Tesk", "-", "Tesk Setup" }));
    tile->setHoveredItem(0);
    // Over read item 0, only Delete This Item is offered.
    EXPECT_EQ(menu(),
        (Menu { "Refresh", "-", "Dismiss All Items", "Delete Visited Items", "Delete This Item", "-",
            "Hide Tesk", "Delete Tesk", "-", "Tesk Setup" }));
    // Showing the menu leaves no drag behind.
    EXPECT_EQ(tile->dragMode(), TileDragMode::None);
}

TEST_F(TileFixture, TheMenuTitleIsGreyedWithoutADefaultLink)
{
    TemporaryFolder folder;
    folder.write("test.tesk", "<tesk><identity><title>News</title></identity></tesk>");
    // The document reads test.tesk from the folder, and its title becomes the menu's first entry.
    ASSERT_TRUE(document.loadFile(folder.path() + "/"));
    std::vector<std::string> entries = menu();
    ASSERT_GE(entries.size(), 2u);
    // Without a default link the title entry is disabled, recorded by the fake toolkit with this
    // suffix.
    EXPECT_EQ(entries[0], "News (greyed)");
    EXPECT_EQ(entries[1], "-");
    document.setDefaultLink("http://127.0.0.1/");
    EXPECT_EQ(menu()[0], "News");
}

TEST_F(TileFixture, MenuActionsChangeTheItems)
{
    addItem("read", 13, true);
    TeskItem* unread = addItem("unread", 13, false);
    addItem("other", 13, false);

    tile->setHoveredItem(1);
    // Acts on the hovered unread item 1.
    tile->performMenuEntry(TileMenuEntry::DismissThis);
    EXPECT_TRUE(unread->visited());

    // Both visited items go, leaving "other", and the content height shrinks to its 13 pixels.
    tile->performMenuEntry(TileMenuEntry::DeleteVisited);
    ASSERT_EQ(document.visibleItems().count(), 1u);
    EXPECT_EQ(document.visibleItems().at(0)->title(), "other");
    EXPECT_EQ(tile->contentHeight(), 13);

    tile->performMenuEntry(TileMenuEntry::DismissAll);
    EXPECT_TRUE(document.visibleItems().at(0)->visited());

    tile->performMenuEntry(TileMenuEntry::Refresh);
    // Refresh sets the countdown to 1 and asks the host once to go online, with true.
    EXPECT_EQ(document.countdown(), 1);
    ASSERT_EQ(host.onlineRequests.size(), 1u);
    EXPECT_TRUE(host.onlineRequests[0]);
    tile->performMenuEntry(TileMenuEntry::StopRefresh);
    EXPECT_EQ(document.countdown(), 0);
}

TEST_F(TileFixture, ClosingATileWindowEndsTheProgram)
{
    bool allow = true;
    // The close query passes the address of a bool as its parameter. The tile sets it false to
    // refuse the close and asks the host to quit once.
    tile->onEvent(tile->canvas(), EventCode::CloseQuery, reinterpret_cast<long>(&allow), 0);
    EXPECT_FALSE(allow);
    EXPECT_EQ(host.quits, 1);
}

TEST_F(TileFixture, ATileStoredOffEveryScreenComesBack)
{
    // Cell (200, 100) lies far past a 1920 by 1080 screen.
    restore(savedLayout(200, 100));
    Rect b = tile->bounds();
    EXPECT_LE(b.right, 1920);
    EXPECT_LE(b.bottom, 1080);
    // The tile is pulled back within the screen and stays on the grid, and its stored cell follows
    // the new place.
    EXPECT_EQ((b.left - 50) % 26, 0);
    EXPECT_EQ((b.top - 63) % 26, 0);
    EXPECT_EQ(tile->layout().nx, (b.left - 50) / 26);
}

TEST_F(TileFixture, ARestoredTileKeepsItsSavedZoomedCell)
{
    TileLayout layout = savedLayout(4, 6, 3, 1);
    layout.zx = 2;
    layout.zy = 5;
    layout.zw = 7;
    layout.zh = 3;
    // Restoring keeps the zoomed cell and size just as saved.
    restore(layout);
    const TileLayout restored = tile->layout();
    EXPECT_EQ(restored.nx, 4);
    EXPECT_EQ(restored.ny, 6);
    EXPECT_EQ(restored.zx, 2);
    EXPECT_EQ(restored.zy, 5);
    EXPECT_EQ(restored.zw, 7u);
    EXPECT_EQ(restored.zh, 3u);
}

TEST_F(TileFixture, ATileStoredPartlyPastTheScreensEdgeKeepsItsCell)
{
    // Cell (70, 38) starts at 50 + 26 × 70 = 1870 and ends at 2052, past 1920. Part of it is still
    // on screen, so it is not moved.
    restore(savedLayout(70, 38));
    EXPECT_EQ(tile->layout().nx, 70);
    EXPECT_EQ(tile->layout().ny, 38);
    EXPECT_GT(tile->bounds().right, 1920);
}

// One pass of the ticker as the program runs it: the tile's tick asks the host for an
// animation pass, the host runs it. Answers whether the tick asked.
bool tickAndRun(TeskTile& tile, FakeTileHost& host, Toolkit& toolkit, uint32_t clockMs)
{
    // tick may ask the host for a pass. runPendingPass then runs it with a PassCursor over the
    // toolkit, as the program does. The answer compares the request count before and after.
    int before = host.passRequests;
    tile.tick(0, clockMs);
    PassCursor cursor(toolkit);
    tile.runPendingPass(clockMs, cursor);
    return host.passRequests > before;
}

TEST_F(TileFixture, OnlyATileThatMovesAsksForAnimationPasses)
{
    addItems(10);
    struct Case
    {
        const char* state;
        bool autoscroll;
        bool unread;
        int countdown;
        bool asks;
        // Whether a pass it asks for may wait a tick (only the autoscroll needs it).
        bool mayWait;
    };
    // Passes are asked for only while autoscroll is on and items are unread, or while a refresh
    // counts down.
    const Case cases[] = {
        { "at rest", false, false, 0, false, false },
        { "read items, autoscroll on", true, false, 0, false, false },
        { "unread items, autoscroll off", false, true, 0, false, false },
        { "unread items, autoscroll on", true, true, 0, true, true },
        { "a refresh counting down", false, false, 3, true, false },
        { "autoscrolling while a refresh counts down", true, true, 3, true, false },
    };
    for (const Case& c : cases) {
        host.settings.autoscroll = c.autoscroll;
        tile->setHasUnread(c.unread);
        document.setCountdown(c.countdown);
        // A start's pause is chosen at random: this one ends within the ticks below.
        tile->setAutoscrollPause(20);
        // Earlier changes left the tile dirty, and this run clears that so it is not counted as a
        // request.
        tile->runTick(0); // settles what the change left dirty
        host.passRequests = 0;
        host.urgentPassRequests = 0;
        bool asked = false;
        for (uint32_t i = 1; i <= 40; ++i)
            asked |= tickAndRun(*tile, host, toolkit, 1000 + 25 * i);
        EXPECT_EQ(asked, c.asks) << c.state;
        if (c.asks) {
            // Passes wanted by the autoscroll alone are never urgent. A countdown makes them
            // urgent.
            EXPECT_EQ(host.urgentPassRequests == 0, c.mayWait) << c.state;
        }
    }

    // Something else to show (a change, a hover) is shown at the next tick, never a tick late.
    host.settings.autoscroll = true;
    tile->setHasUnread(true);
    document.setCountdown(0);
    tile->runTick(0);
    host.urgentPassRequests = 0;
    tile->markDirty();
    // Even with only the autoscroll running, a dirty tile asks urgently at the very next tick.
    EXPECT_TRUE(tickAndRun(*tile, host, toolkit, 3000));
    EXPECT_EQ(host.urgentPassRequests, 1);
}

TEST_F(TileFixture, AnAutoscrollAsksForPassesOnlyWhereItActsAndKeepsThePaceOfEveryTick)
{
    host.settings.autoscroll = true;
    // Items 0, 3, 6 and 9 are read and the rest unread, so both long and short pauses occur.
    for (int i = 0; i < 10; ++i)
        addItem("item " + std::to_string(i), 13, i % 3 == 0);
    tile->setHasUnread(true);
    // The same list stepped at every tick, as the pace is written.
    TeskTile everyTick(document, host, toolkit);
    everyTick.setCell(0, 0);
    everyTick.setCellSize(7, 2);
    everyTick.setHasUnread(true);
    tile->setAutoscrollPause(7);
    everyTick.setAutoscrollPause(7);
    tile->runTick(0);
    everyTick.autoscrollStep();
    host.passRequests = 0;
    host.urgentPassRequests = 0;

    int acts = 0;
    for (uint32_t t = 1; t <= 3000; ++t) {
        const int scrollBefore = everyTick.scrollY();
        const int pauseBefore = everyTick.autoscrollPause();
        everyTick.autoscrollStep();
        const bool moved = everyTick.scrollY() != scrollBefore;
        // A pause has just begun on this step.
        const bool paused = pauseBefore <= 0 && everyTick.autoscrollPause() > 0;
        acts += moved || paused;
        const bool asked = tickAndRun(*tile, host, toolkit, 25 * t);
        if (moved || paused) {
            // Wherever the reference acts, the ticked tile must have asked for a pass and reached
            // the same scroll and pause.
            ASSERT_TRUE(asked) << "tick " << t;
            ASSERT_EQ(tile->scrollY(), everyTick.scrollY()) << "tick " << t;
            ASSERT_EQ(tile->autoscrollPause(), everyTick.autoscrollPause()) << "tick " << t;
        }
    }
    // The list went round more than once, with long and short pauses, drawn at every move.
    EXPECT_GT(acts, 200);
    // It asks exactly as often as the reference acts, and on no other tick.
    EXPECT_EQ(host.passRequests, acts);
    // Passes that only the autoscroll needs: the host may let each wait a tick.
    EXPECT_EQ(host.urgentPassRequests, 0);
    // Applies any ticks slept through, after which both tiles agree.
    tile->catchUpTicks();
    EXPECT_EQ(tile->scrollY(), everyTick.scrollY());
    EXPECT_EQ(tile->autoscrollPause(), everyTick.autoscrollPause());
}

TEST_F(TileFixture, TicksSleptThroughCountBeforeTheInputThatStopsTheAutoscroll)
{
    host.settings.autoscroll = true;
    addItems(10);
    tile->setHasUnread(true);
    // A pause of 100. The runTick below takes it to 99, and the 60 silent ticks that follow are
    // only counted, not applied.
    tile->setAutoscrollPause(100);
    tile->runTick(0);
    for (uint32_t t = 1; t <= 60; ++t)
        EXPECT_FALSE(tickAndRun(*tile, host, toolkit, 25 * t));
    EXPECT_EQ(tile->autoscrollPause(), 99);

    // Resting on an item stops the autoscroll; the 60 ticks before still counted down.
    Rect b = tile->bounds();
    // The fake monitors report the pointer over the tile. packPoint packs the tile-relative point
    // into the event parameter.
    toolkit.monitors.cursor = { b.left + 60, b.top + 12 };
    tile->onEvent(tile->canvas(), EventCode::MouseMove, 0, packPoint(60, 12));
    ASSERT_NE(tile->hoveredItem(), -1);
    // The 60 slept ticks are applied before the hover stops the autoscroll: 99 - 60 = 39.
    EXPECT_EQ(tile->autoscrollPause(), 39);
}

TEST_F(TileFixture, AChangedListScrollsAndPausesAsAFreshWalkWould)
{
    host.settings.autoscroll = true;
    for (int i = 0; i < 12; ++i)
        addItem("item " + std::to_string(i), 13, i % 2 == 0);
    tile->setHasUnread(true);
    tile->setAutoscrollPause(0);
    for (int i = 0; i < 2000 && tile->scrollY() > -70; ++i)
        tile->autoscrollStep();
    ASSERT_LE(tile->scrollY(), -70);

    struct Case
    {
        const char* change;
        std::function<void()> apply;
    };
    // The changes pile up, because the tile is not reset between cases.
    const Case cases[] = {
        { "an item above the view's top removed", [&] { document.removeItem(1, ItemRemoval::KeepRemoved); } },
        { "an item above hidden", [&] { document.visibleItems().at(2)->setHidden(true); } },
        { "a taller item above",
            [&] {
                document.visibleItems().at(0)->setSize({ 40, 20 });
            } },
        { "an item put first",
            [&] {
                auto item = std::make_unique<TeskItem>(document);
                item->setTitleAsRead("new first");
                TeskItem* raw = item.get();
                document.addItem(std::move(item), 0);
                raw->setSize({ 40, 13 });
            } },
    };
    for (const Case& c : cases) {
        c.apply();
        tile->measureContent();
        // A tile that never scrolled walks the changed list from its first item.
        TeskTile fresh(document, host, toolkit);
        fresh.setCell(0, 0);
        fresh.setCellSize(7, 2);
        fresh.setHasUnread(true);
        fresh.setScrollY(tile->scrollY());
        fresh.setAutoscrollPause(tile->autoscrollPause());
        int pauses = 0;
        for (int step = 0; step < 1500; ++step) {
            tile->autoscrollStep();
            fresh.autoscrollStep();
            ASSERT_EQ(tile->scrollY(), fresh.scrollY()) << c.change << ", step " << step;
            ASSERT_EQ(tile->autoscrollPause(), fresh.autoscrollPause()) << c.change << ", step " << step;
            // Pauses above 100 are the long waits on unread items, so at least one must occur.
            pauses += tile->autoscrollPause() > 100;
        }
        EXPECT_GT(pauses, 0) << c.change;
    }
}

TEST_F(TileFixture, AHoverWakesASmallTileUntilItHasFadedAndShrunk)
{
    tile->setCellSize(2, 1);
    tile->setZoomSize(7, 2);
    tile->setSmall(true);
    tile->runTick(0);
    host.passRequests = 0;
    // Small and not hovered, the tile asks for no passes.
    for (uint32_t i = 1; i <= 20; ++i)
        EXPECT_FALSE(tickAndRun(*tile, host, toolkit, 25 * i));

    Rect normal = tile->bounds();
    toolkit.monitors.cursor = { normal.left + 10, normal.top + 10 };
    // The fake monitors put the pointer inside the tile, so the move starts a hover.
    tile->mouseMove({ 10, 10 }, false, 0);
    for (uint32_t i = 1; i <= 40; ++i)
        EXPECT_TRUE(tickAndRun(*tile, host, toolkit, 1000 + 25 * i));
    EXPECT_EQ(tile->zoomStep(), 8);

    // Gone: the frame fades for 24 passes and the tile shrinks in 8, then the tile sleeps.
    toolkit.monitors.cursor = { -1000, -1000 };
    int asked = 0;
    for (uint32_t i = 1; i <= 100; ++i)
        asked += tickAndRun(*tile, host, toolkit, 2000 + 25 * i);
    EXPECT_EQ(tile->hoverCounter(), 0);
    EXPECT_EQ(tile->zoomStep(), 0);
    EXPECT_EQ(tile->bounds(), normal);
    // 24 fade passes plus 8 shrink passes make 32, with up to 2 more allowed around the edges.
    EXPECT_GE(asked, 32);
    EXPECT_LE(asked, 34);
}

TEST(TileRepaints, AutoscrollRepaintsOnlyTheItemAreaAndOnlyWhenTheListMoved)
{
    FakeToolkit toolkit;
    // The fake toolkit keeps each repaint rectangle the tile asks for.
    toolkit.recordRepaints = true;
    FakeTileHost host { toolkit };
    host.settings.autoscroll = true;
    TeskDocument document { "scroll.tesk" };
    TeskTile tile(document, host, toolkit);
    tile.setCell(0, 0);
    tile.setCellSize(7, 2);
    for (int i = 0; i < 10; ++i) {
        auto item = std::make_unique<TeskItem>(document);
        item->setTitleAsRead("item " + std::to_string(i));
        TeskItem* raw = item.get();
        document.restoreItem(std::move(item));
        raw->setSize({ 40, 13 });
    }
    tile.measureContent();
    tile.setHasUnread(true);
    tile.runTick(0);

    // Waiting on an item: nothing is repainted.
    tile.setAutoscrollPause(3);
    toolkit.repaints.clear();
    for (int i = 0; i < 3; ++i)
        tile.runTick(0);
    EXPECT_TRUE(toolkit.repaints.empty());

    // Moving: one pixel every other pass, each repainting the item area alone.
    tile.runTick(0);
    tile.runTick(0);
    tile.runTick(0);
    // Three ticks move two pixels: one move, one wait, one move.
    EXPECT_EQ(tile.scrollY(), -2);
    // The item area runs from itemsLeft to 2 pixels inside the tile's right and bottom edges, and
    // from 7 down.
    const Rect itemArea { tile.itemsLeft(), 7, 182 - 2, 52 - 2 };
    EXPECT_EQ(toolkit.repaints, (std::vector<Rect> { itemArea, itemArea }));

    // Anything else the tile shows repaints all of it.
    toolkit.repaints.clear();
    tile.markDirty();
    tile.runTick(0);
    ASSERT_FALSE(toolkit.repaints.empty());
    // An empty rectangle in the record stands for the whole tile.
    EXPECT_TRUE(toolkit.repaints.back().isEmpty());
}

}

namespace {

// Counts the ticker's passes and asks for none.
class PassCounter final : public TickerClient
{
public:
    // Ticks arrive on the ticker's thread, so the count is atomic.
    void tick(uint32_t, uint32_t) override { ++passes; }
    // Asking for no next tick means this client never keeps the ticker awake by itself.
    uint32_t msUntilNextTick(uint32_t, uint32_t) const override { return Ticker::notNeeded; }
    std::atomic<int> passes { 0 };
};

}

TEST(TileTicks, AHoverWakesASleepingTicker)
{
    JobPool pool(0);
    // A pool with no threads of its own, plus one ticker thread.
    pool.addThread(JobKind::Ticker);
    // A minute's sleep at most: a pass that comes sooner came from the wake.
    Ticker ticker(60'000);
    PassCounter counter;
    ticker.add(&counter);
    FakeToolkit toolkit;
    FakeTileHost host { toolkit };
    // The document gets the ticker through its services, so the tile can wake it.
    TeskDocument document { "hover.tesk", EngineServices { nullptr, &ticker } };
    TeskTile tile(document, host, toolkit);
    tile.setCell(0, 0);
    tile.setCellSize(2, 1);
    tile.setZoomSize(7, 2);
    tile.setSmall(true);
    tile.runTick(0);
    // A small tile at rest needs no ticks.
    EXPECT_FALSE(tile.needsTicks());

    pool.post(&ticker);
    ASSERT_TRUE(eventually([&] { return counter.passes >= 1; }));
    // The ticker is given time to fall asleep before the count is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int asleep = counter.passes;

    const Rect normal = tile.bounds();
    toolkit.monitors.cursor = { normal.left + 10, normal.top + 10 };
    tile.mouseMove({ 10, 10 }, false, 0);
    EXPECT_TRUE(tile.needsTicks());
    // The ticker wakes well before its minute-long sleep would end.
    EXPECT_TRUE(eventually([&] { return counter.passes > asleep; }, std::chrono::seconds(10)));
    // Stopped here while counter, which the ticker calls from its thread, still exists.
    ticker.stop();
}
