#pragma once

#include "docs/TeskDocument.h"
#include "docs/TileView.h"
#include "gfx/TextLineCache.h"
#include "presentation/TileAppearance.h"
#include "toolkit/Canvas.h"
#include "toolkit/EventListener.h"
#include "toolkit/Painter.h"
#include "toolkit/Toolkit.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PopupMenu;
class TileHost;

// The pointer's position for one animation pass: read from the window system (a round trip
// to the X server) at most once, and only when a tile needs it.
class PassCursor
{
public:
    explicit PassCursor(Toolkit& toolkit)
        : m_toolkit(toolkit)
    { }
    Point position()
    {
        if (!m_position)
            m_position = m_toolkit.cursorPosition();
        return *m_position;
    }

private:
    Toolkit& m_toolkit;
    std::optional<Point> m_position;
};

enum class TileDragMode : int16_t {
    None = 0,
    Move = 1,
    ResizeLeft = 2,
    ResizeBottom = 3,
    ResizeRight = 4,
    ResizeBottomLeft = 5,
    ResizeBottomRight = 6,
    Scroll = 7,
    Menu = 8,
    Pending = 9,
};

// The entries of a tile's context menu, by id.
enum class TileMenuEntry : int {
    Title = 1,
    Refresh,
    StopRefresh,
    DismissAll,
    DeleteVisited,
    DismissThis,
    DeleteThis,
    HideTesk,
    DeleteTesk,
    ReloadTesk,
    TeskSetup,
};

// One Tesk's window on the grid: it lays out, scrolls and zooms the document's items, turns
// mouse input into moving, resizing, scrolling, opening items and its context menu, and draws
// through the tile renderer.
//
// Threads: the collection and the document call the TileView operations from any thread;
// they run on the user-interface thread (posted when called elsewhere, never waited for).
// Everything else, the tile's own fields included, lives on the user-interface thread. The
// ticker's tick asks the host for a pass of the tile's animations only while something moves.
// The tile may be deleted on any thread; queued work then finds it gone.
class TeskTile final : public TileView, public Painter, public EventListener
{
public:
    static constexpr int ClickMs = 400;

    TeskTile(TeskDocument&, TileHost&, Toolkit&);
    ~TeskTile() override;

    // TileView.
    void repaint() override;
    void layoutItems() override;
    void setSlotBlanked(IconSlotId, bool blanked) override;
    void tick(uint32_t now, uint32_t clockMs) override;
    bool needsTicks() const override { return m_moving; }
    bool isShown() const override { return m_visible; }
    void setShown(bool) override;
    void placeAtSavedPosition() override;
    void placeOnFreeArea() override;
    bool isSmall() const override { return m_zoomable; }
    void setSmall(bool) override;
    void setAlwaysOnTop(bool) override;
    void setAlpha(uint8_t) override;

    // The grid: cells relative to the origin, stored in the document's layout.
    void setCell(int column, int row);
    void setCellSize(int width, int height);
    void setZoomSize(int width, int height);
    // Sets the bounds and the view size, measures the content, marks the tile dirty.
    void setTileBounds(const Rect&);
    void measureContent();
    // Rounds the bounds to the grid after a move or resize; wasMove tells a move from a resize.
    void snapToGrid(bool wasMove);
    void markDirty();

    // The animation pass on the user-interface thread: hovered item, autoscroll, activity
    // indicator, hover and zoom, repaint. The autoscroll advances by one tick.
    void runTick(uint32_t clockMs);
    void runTick(uint32_t clockMs, PassCursor&);
    // Runs the pass when the tile asked for one since its last pass; the autoscroll advances by
    // the ticker's ticks since then.
    void runPendingPass(uint32_t clockMs, PassCursor&);
    bool isPassPending() const { return m_passPending; }
    // Advances the autoscroll by the ticks given since the last pass, in the state they passed
    // in: called before input or a new layout changes that state.
    void catchUpTicks();
    // The steps of the pass, with the cursor inside the tile or not.
    void autoscrollStep();
    void autoscrollSteps(uint32_t ticks);
    // Ticks from now until the autoscroll next moves the list or chooses a pause.
    uint32_t ticksUntilAutoscrollActs() const;
    void hoverStep(bool cursorInside);
    bool activityStep(uint32_t clockMs);

    // A wheel step (bit 15 set: downward) or 0 to snap the list to a whole item.
    void scrollBy(int wheelDelta);
    // Drag scrolling to the cursor's screen position.
    void dragScrollTo(Point cursor);

    // Input at client positions.
    void leftDown(Point client, int64_t nowMs);
    void mouseMove(Point client, bool leftHeld, int64_t nowMs);
    void leftUp(Point client, int64_t nowMs);
    void rightUp(Point client);
    // The context menu's entries in the current state, built into the menu.
    void buildMenu(PopupMenu&);
    void performMenuEntry(TileMenuEntry);
    void showMenu(Point client);

    void paint(DrawSurface&, int x, int y, int width, int height) override;
    bool onEvent(Component&, EventCode, long param1, long param2) override;

    TeskDocument& document() const { return m_document; }
    Canvas& canvas() { return m_canvas; }
    Rect bounds() const { return m_canvas.bounds(); }
    TileLayout layout() const { return m_document.layout(); }
    // The bounds the layout gives at the current zoom step.
    Rect zoomedBounds(int zoomStep) const;

    TileDragMode dragMode() const { return m_dragMode; }
    int scrollX() const { return m_scrollX; }
    int scrollY() const { return m_scrollY; }
    void setScrollY(int y) { m_scrollY = y; }
    int viewWidth() const { return m_viewWidth; }
    int viewHeight() const { return m_viewHeight; }
    // The widest item's width: measures every item that is not measured yet.
    int contentWidth();
    int contentHeight() const { return m_contentHeight; }
    int hoveredItem() const { return m_hoveredItem; }
    void setHoveredItem(int index) { m_hoveredItem = index; }
    int hoverCounter() const { return m_hoverCounter; }
    int zoomStep() const { return m_zoomStep; }
    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering) { m_hovering = hovering; }
    int autoscrollPause() const { return m_autoscrollPause; }
    void setAutoscrollPause(int ticks) { m_autoscrollPause = static_cast<int16_t>(ticks); }
    bool hasUnread() const { return m_hasUnread; }
    void setHasUnread(bool unread) { m_hasUnread = unread; }
    bool isDirty() const { return m_dirty; }
    int activityFrame() const { return m_activityFrame; }
    // The left edge of the item list for the tile's height and blanked slots.
    int itemsLeft() const;
    // Whether the tile wants animation passes now.
    bool isMoving() const;

private:
    // The ticks counted since the last pass or catch-up, which are then run.
    uint32_t takeTicksSinceLastRun();
    // Runs the work on the user-interface thread: now when there, else posted (dropped when
    // the tile has gone by then).
    void onUserInterfaceThread(std::function<void()>);
    void storeLayout(const std::function<void(TileLayout&)>&);
    // Measures the item when its size is not known yet; under the item lock.
    void measureItemLocked(TeskItem&);
    // The item's height: its measured one, else the line height of its font (the same).
    int itemHeight(const TeskItem&);
    // The item under the client position, or -1.
    int itemAt(Point client, int* itemTop = nullptr);
    void updateHover(Point client);
    void choosePause(int index);
    // The autoscroll's move at an even tick: under the item lock.
    void autoscrollMoveLocked();
    // The autoscroll conditions: on, unread items, no drag, no hovered item, more than shows.
    bool autoscrolls() const;
    void runTick(uint32_t clockMs, PassCursor&, uint32_t autoscrollTicks);
    // After a pass: the tick from which the tile needs the next one.
    void scheduleNextPass();
    void resizeTo(Point screen);
    // The drag of a held left button: moving, resizing or scrolling the tile.
    void dragTo(Point client, Point screen);
    // The cursor over the tile's band, edges or items.
    void hoverAt(Point client);
    // The menu entries that change the visible items: visited or removed, all or the hovered one.
    void changeItems(TileMenuEntry);
    void clickAt(Point client);
    void setCursor(CursorShape);
    void bringBackIfOffScreen();
    void markItemsMoved();
    // The tile wants animation passes (or stops wanting them); starting wakes the ticker.
    void setMoving(bool moving);
    TileAppearance appearance() const;

    TeskDocument& m_document;
    TileHost& m_host;
    Toolkit& m_toolkit;
    // What every tick reads stands first, beside the class's own pointers, so that a tick of
    // many tiles reads about one memory line of each.
    std::atomic<bool> m_passPending { false };
    std::atomic<bool> m_moving { false };
    // The ticker's ticks while the tile moved (written on its thread), and the tick from which
    // the tile needs a pass (written on the user-interface thread).
    std::atomic<uint32_t> m_ticks { 0 };
    std::atomic<uint32_t> m_passDueTick { 0 };
    // The next pass is due only for the autoscroll (set with the due tick).
    std::atomic<bool> m_passOnlyAutoscroll { false };
    Canvas m_canvas;
    std::shared_ptr<std::atomic<bool>> m_alive;
    // The ticks the autoscroll has run.
    uint32_t m_ticksRun { 0 };
    std::atomic<bool> m_visible { false };
    std::atomic<bool> m_zoomable { false };
    bool m_placed { false };

    bool m_dirty { false };
    // Only the item list moved: its area alone is repainted.
    bool m_itemsMoved { false };
    bool m_menuOpen { false };
    TileDragMode m_dragMode { TileDragMode::None };
    int m_pressX { 0 };
    int m_pressY { 0 };
    int64_t m_pressTime { 0 };
    bool m_buttonHeld { false };
    int m_activityFrame { 0 };
    uint32_t m_activityTime { 0 };
    int16_t m_autoscrollPause { 0 };
    bool m_hasUnread { false };
    int16_t m_hoverCounter { 0 };
    bool m_hovering { false };
    int16_t m_zoomStep { 0 };
    int m_scrollX { 0 };
    int m_scrollY { 0 };
    int m_pressScrollX { 0 };
    int m_pressScrollY { 0 };
    int m_viewWidth { 0 };
    int m_viewHeight { 0 };
    // Unknown until asked for: it needs every item measured.
    std::optional<int> m_contentWidth;
    int m_contentHeight { 0 };
    // The line heights of the regular and the bold item font, -1 until measured.
    int m_lineHeights[2] { -1, -1 };
    int m_hoveredItem { -1 };
    // Where the autoscroll last found the view's top: a shown item, its index and the scroll
    // position of its top edge. Forgotten when the list or its layout changes.
    struct ScrollMark
    {
        int index;
        int top;
        const TeskItem* item;
    };
    std::optional<ScrollMark> m_scrollMark;
    // The item lines as the last paint laid them out.
    TextLineCache m_lines;
    bool m_iconHidden { false };
    bool m_badgeHidden { false };
};
