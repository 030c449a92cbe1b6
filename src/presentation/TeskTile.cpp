/*
 * Runs one document's tile: a window on a grid of cells that shows the document's item list,
 * scrolls it, zooms on hover and turns pointer input into moves, resizes, scrolls, clicks and a
 * context menu. Positions and sizes are whole cells, read from and written back to the document's
 * layout record through storeLayout. Animation is driven by ticks: tick counts them and asks the
 * host for a pass, and runPendingPass then runs runTick, which advances autoscroll, the activity
 * frame and the hover zoom, repaints and sets the tick of the next pass. The counters tick shares
 * with the pass are atomics; the item list is read and changed only under the document's item
 * lock. Calls that touch the window go through onUserInterfaceThread, whose queued work is dropped
 * once the tile's shared alive flag is cleared.
 */
#include "presentation/TeskTile.h"

#include "core/Lock.h"
#include "core/Process.h"
#include "docs/CollectionSettings.h"
#include "docs/TeskCollection.h"
#include "docs/TeskItem.h"
#include "presentation/DocumentTileContent.h"
#include "presentation/GridCell.h"
#include "presentation/HoverTips.h"
#include "presentation/TileHost.h"
#include "presentation/TilePainter.h"
#include "presentation/TileRenderer.h"
#include "script/ScriptContext.h"
#include "script/TeskScriptRuntime.h"
#include "toolkit/CursorShape.h"
#include "toolkit/MonitorList.h"
#include "toolkit/PopupMenu.h"
#include "toolkit/Toolkit.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>

namespace {

// Cell is used for both axes: columns, rows, widths and heights are all whole multiples of it.
constexpr int Cell = GridCell::Width;

// A monotonic clock, so a change of the wall clock cannot turn a long press into a click or a
// click into a long press.
int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The item list starts this far below the tile's top.
constexpr int ItemAreaTop = 7;

// Unread items get a long look at the top, read ones a glance.
constexpr int16_t UnreadPause = 140;
constexpr int16_t ReadPause = 4;

}

// m_alive is shared with every queued call so that a call can notice the tile has gone.
TeskTile::TeskTile(TeskDocument& document, TileHost& host, Toolkit& toolkit)
    : m_document(document)
    , m_host(host)
    , m_toolkit(toolkit)
    , m_canvas(toolkit)
    , m_alive(std::make_shared<std::atomic<bool>>(true))
{
    // The first pause is random, from 60 up to 218 ticks: inner is 20..159 and the pause is 60
    // plus a value below inner, so tiles started together do not all begin scrolling on the same
    // tick.
    int inner = std::rand() % 140 + 20;
    m_autoscrollPause = static_cast<int16_t>(std::rand() % inner + 60);
    // The canvas calls back into this tile to paint and to deliver events; the destructor detaches
    // both before the fields go.
    m_canvas.setPainter(this);
    m_canvas.setListener(this);
}

TeskTile::~TeskTile()
{
    // Queued work and the desktop's list must lose the tile before its fields go: that
    // happens on the user-interface thread, so nothing there is using the tile meanwhile.
    auto leave = [this] {
        *m_alive = false;
        m_host.forgetTile(*this);
    };
    // On the user-interface thread the cleanup runs at once; elsewhere it is sent to that thread,
    // and when sending fails it runs here.
    if (m_toolkit.isUserInterfaceThread() || !m_toolkit.send(leave))
        leave();
    // Only after the tile has left the host and the queue is the canvas detached, so no callback
    // reaches a tile that is being destroyed.
    m_canvas.setListener(nullptr);
    m_canvas.setPainter(nullptr);
}

// On the user-interface thread the work runs at once. Otherwise a copy is posted holding the
// shared alive flag rather than the tile, so work queued before the destructor cleared the flag is
// skipped.
void TeskTile::onUserInterfaceThread(std::function<void()> work)
{
    if (m_toolkit.isUserInterfaceThread()) {
        work();
        return;
    }
    m_toolkit.post([alive = m_alive, work = std::move(work)] {
        if (*alive)
            work();
    });
}

// A read-modify-write of the whole layout record: callers change only their own fields, and the
// rest is written back as it was read.
void TeskTile::storeLayout(const std::function<void(TileLayout&)>& change)
{
    TileLayout layout = m_document.layout();
    change(layout);
    m_document.setLayout(layout);
}

// --- TileView ---------------------------------------------------------------------------------

void TeskTile::repaint()
{
    onUserInterfaceThread([this] {
        markDirty();
        m_canvas.repaint();
    });
}

void TeskTile::layoutItems()
{
    // The ticks the autoscroll slept through are applied to the old list first; measureContent
    // then resets the scroll mark and the line heights.
    onUserInterfaceThread([this] {
        catchUpTicks();
        measureContent();
        markDirty();
    });
}

void TeskTile::setSlotBlanked(IconSlotId slot, bool blanked)
{
    onUserInterfaceThread([this, slot, blanked] {
        (slot == IconSlotId::A ? m_iconHidden : m_badgeHidden) = blanked;
        markDirty();
    });
}

void TeskTile::tick(uint32_t, uint32_t clockMs)
{
    // A moving tile counts the ticks, and needs its pass from the tick it asked for whatever the
    // document does: its job queue is not asked then.
    bool due = false;
    if (m_moving.load(std::memory_order_relaxed)) {
        const uint32_t ticks = m_ticks.load(std::memory_order_relaxed) + 1;
        m_ticks.store(ticks, std::memory_order_release);
        // The difference is taken signed so the due test survives the counter wrapping: ticks 5
        // against a due tick of 7 gives -2, not due, and a due tick just below the wrap still
        // compares correctly against counts just past it.
        due = static_cast<int32_t>(ticks - m_passDueTick.load(std::memory_order_relaxed)) >= 0;
    }
    // The document's tick has just told its jobs and countdown apart in its activity.
    const bool documentBusy
        = m_document.countdown() > 0 || m_document.justRan() || m_document.activity() != Activity::Idle;
    if (!due && !documentBusy)
        return;
    // The exchange keeps at most one request outstanding until runPendingPass clears the flag. The
    // last argument tells the host the pass serves only the autoscroll, which holds only while the
    // document is idle.
    if (!m_passPending.exchange(true))
        m_host.requestPass(
            *this, clockMs, !documentBusy && m_passOnlyAutoscroll.load(std::memory_order_relaxed));
}

void TeskTile::runPendingPass(uint32_t clockMs, PassCursor& cursor)
{
    // A pass already run, or never asked for, does nothing.
    if (!m_passPending.exchange(false))
        return;
    // Every tick since the last run is handed to the autoscroll, so a tile that slept keeps the
    // same pace.
    runTick(clockMs, cursor, takeTicksSinceLastRun());
}

void TeskTile::catchUpTicks()
{
    autoscrollSteps(takeTicksSinceLastRun());
}

// Unsigned subtraction gives the right count across the wrap: ticks 3 after ticksRun 0xFFFFFFFE
// gives 5. The acquire load pairs with the release store in tick.
uint32_t TeskTile::takeTicksSinceLastRun()
{
    const uint32_t ticks = m_ticks.load(std::memory_order_acquire);
    const uint32_t elapsed = ticks - m_ticksRun;
    m_ticksRun = ticks;
    return elapsed;
}

void TeskTile::setShown(bool shown)
{
    // The flag changes on the calling thread at once; the window itself changes on the
    // user-interface thread.
    m_visible = shown;
    onUserInterfaceThread([this, shown] {
        m_canvas.setVisible(shown);
        if (shown)
            markDirty();
    });
}

void TeskTile::placeAtSavedPosition()
{
    onUserInterfaceThread([this] {
        TileLayout layout = m_document.layout();
        m_placed = true;
        setCell(layout.nx, layout.ny);
        // A stored size of zero comes back as one cell, so the tile always has a size.
        setCellSize(std::max<int>(1, layout.nw), std::max<int>(1, layout.nh));
        // A rectangle stored off today's screens comes back into the nearest work area.
        // Whole cells, rounded the way the fit moved, keep it inside.
        Rect rect = bounds();
        Rect fitted = m_host.monitors().bringBackIfOffScreen(rect);
        if (fitted != rect) {
            auto cellsAwayFromZero = [](int pixels) {
                // Rounds pixels to whole cells away from zero, so the shift covers at least the
                // fit's move: 1 pixel gives 1 cell, -1 gives -1 cell, 0 gives none.
                return pixels < 0 ? -((-pixels + Cell - 1) / Cell) : (pixels + Cell - 1) / Cell;
            };
            setCell(layout.nx + cellsAwayFromZero(fitted.left - rect.left),
                layout.ny + cellsAwayFromZero(fitted.top - rect.top));
        }
    });
}

void TeskTile::placeOnFreeArea()
{
    onUserInterfaceThread([this] {
        // Only the first placement sets the cell and size; a tile already placed is only handed to
        // the host again.
        bool isNew = !m_placed;
        m_placed = true;
        if (isNew) {
            TileLayout layout = m_document.layout();
            // A new tile with no stored size gets 7 by 2 cells as both normal and zoom size, and
            // since these sizes are equal it does not zoom.
            if (layout.nw == 0 || layout.nh == 0) {
                storeLayout([](TileLayout& l) {
                    l.nw = 7;
                    l.nh = 2;
                    l.zw = 7;
                    l.zh = 2;
                });
                m_zoomable = false;
            }
            layout = m_document.layout();
            setCell(0, 0);
            setCellSize(static_cast<int>(layout.nw), static_cast<int>(layout.nh));
        }
        // The host finds the free area; isNew tells it whether the tile was placed before.
        m_host.placeTile(*this, isNew);
    });
}

void TeskTile::setSmall(bool small)
{
    // Only stored; hoverStep and mouseMove read it to decide whether hovering zooms the tile.
    m_zoomable = small;
}

void TeskTile::setAlwaysOnTop(bool onTop)
{
    onUserInterfaceThread([this, onTop] { m_canvas.setTopmost(onTop); });
}

void TeskTile::setAlpha(uint8_t alpha)
{
    onUserInterfaceThread([this, alpha] { m_canvas.setAlpha(alpha); });
}

// --- Layout -----------------------------------------------------------------------------------

void TeskTile::setCell(int column, int row)
{
    // The tile keeps its pixel size and moves so its top-left corner lies on the given cell of the
    // host's grid.
    Point origin = m_host.gridOrigin();
    Rect old = bounds();
    setTileBounds(Rect::fromSize(origin.x + Cell * column, origin.y + Cell * row, old.width(), old.height()));
    // The zoomed cell is snapping's to store; a restored one is kept as it was saved.
    storeLayout([&](TileLayout& l) {
        l.nx = column;
        l.ny = row;
    });
}

// The zoom size is never kept below the normal size: a normal width of 3 with a zoom width of 2
// raises the zoom width to 3.
void TeskTile::setCellSize(int width, int height)
{
    Rect old = bounds();
    setTileBounds(Rect::fromSize(old.left, old.top, width * Cell, height * Cell));
    storeLayout([&](TileLayout& l) {
        l.nw = static_cast<uint32_t>(width);
        l.nh = static_cast<uint32_t>(height);
        l.zw = std::max<uint32_t>(l.zw, l.nw);
        l.zh = std::max<uint32_t>(l.zh, l.nh);
    });
}

// Stored as given, with no check against the normal size.
void TeskTile::setZoomSize(int width, int height)
{
    storeLayout([&](TileLayout& l) {
        l.zw = static_cast<uint32_t>(width);
        l.zh = static_cast<uint32_t>(height);
    });
}

void TeskTile::setTileBounds(const Rect& rect)
{
    int height = rect.height();
    // The list area loses 2 pixels and the icon column: one cell on a tile taller than a cell, two
    // on a single-row tile where icon and badge sit side by side. The height loses 9 pixels.
    m_viewWidth = rect.width() - 2 - (height > Cell ? Cell : 2 * Cell);
    m_viewHeight = height - 9;
    // Every bounds change re-measures the list and repaints, since both view sizes have just
    // changed.
    m_canvas.setBounds(nullptr, rect);
    measureContent();
    markDirty();
}

// Called with the item lock held, as by contentWidth, updateHover and the paint's content. An item
// is measured once; its stored size is used until the item no longer reports it valid.
void TeskTile::measureItemLocked(TeskItem& item)
{
    if (item.sizeValid())
        return;
    // A measured height may differ from the line height the autoscroll walked with.
    m_scrollMark.reset();
    // A missing title measures as an empty one.
    Point size = m_host.measureTitle(item.title().value_or(""), item.alerting());
    item.setSize({ size.x, size.y });
}

int TeskTile::itemHeight(const TeskItem& item)
{
    if (item.sizeValid())
        return item.size().height;
    // Unmeasured items share one cached line height per font: index 1 for alerting items, 0 for
    // the others, -1 meaning not yet measured. measureContent resets both.
    int& height = m_lineHeights[item.alerting() ? 1 : 0];
    // An empty title measures the font's line without laying out any text.
    if (height < 0)
        height = m_host.measureTitle({}, item.alerting()).y;
    return height;
}

// Every item is one line of its font: the list's height needs no title laid out. Titles are
// measured when a paint first reaches them or the pointer rests on them, so that a start with
// many long lists lays out only what shows.
void TeskTile::measureContent()
{
    std::lock_guard lock(m_document.itemLock());
    // Line heights and the scroll mark may depend on a font or item heights that have changed, so
    // both are dropped before the list is summed.
    m_lineHeights[0] = m_lineHeights[1] = -1;
    m_scrollMark.reset();
    int height = 0;
    for (TeskItem* item : m_document.visibleItems().snapshot()) {
        if (!item->hidden())
            height += itemHeight(*item);
    }
    // The width is left to contentWidth to measure when asked, since it needs every title laid
    // out.
    m_contentWidth.reset();
    m_contentHeight = height;
    // A list scrolled up that now fits in the view returns to its top; a list that still overflows
    // keeps its position.
    if (m_scrollY < 0 && m_contentHeight < m_viewHeight)
        m_scrollY = 0;
}

// Measures every shown title once and caches the widest until the next measureContent; only a
// horizontal drag scroll asks for it.
int TeskTile::contentWidth()
{
    if (!m_contentWidth) {
        std::lock_guard lock(m_document.itemLock());
        int width = 0;
        for (TeskItem* item : m_document.visibleItems().snapshot()) {
            if (item->hidden())
                continue;
            measureItemLocked(*item);
            width = std::max(width, item->size().width);
        }
        m_contentWidth = width;
    }
    return *m_contentWidth;
}

void TeskTile::markDirty()
{
    // During shutdown nothing is marked, so no pass is asked for.
    if (Process::shuttingDown)
        return;
    m_dirty = true;
    setMoving(true);
}

void TeskTile::setMoving(bool moving)
{
    if (!moving) {
        m_moving = false;
        return;
    }
    // Whatever set the tile moving shows at the next tick.
    m_passOnlyAutoscroll.store(false, std::memory_order_relaxed);
    // A due tick equal to the current count is reached by the next tick, since the next count
    // minus it is 1.
    m_passDueTick.store(m_ticks.load(std::memory_order_relaxed), std::memory_order_relaxed);
    // Only the step from rest to moving resets the run counter and asks the document to tick soon;
    // a tile already moving keeps its count.
    if (!m_moving.exchange(true)) {
        // The ticks of a rest are not the autoscroll's to catch up with.
        m_ticksRun = m_ticks.load(std::memory_order_acquire);
        m_document.tickSoon();
    }
}

// Asks for a pass that repaints only the item area, unless something else marks the whole tile
// dirty.
void TeskTile::markItemsMoved()
{
    if (Process::shuttingDown)
        return;
    m_itemsMoved = true;
    setMoving(true);
}

void TeskTile::snapToGrid(bool wasMove)
{
    Rect b = bounds();
    Point origin = m_host.gridOrigin();
    // Picks the nearest grid line: a remainder above HalfHeight counts as a negative one toward
    // the next line, so an edge 1 pixel past a line snaps back and one Cell - 1 pixels past snaps
    // forward.
    auto remainder = [](int value) {
        int r = value % Cell;
        return r > GridCell::HalfHeight ? r - Cell : r;
    };
    int rL = remainder(b.left - origin.x);
    int rR = remainder(b.right - origin.x);
    int rT = remainder(b.top - origin.y);
    int rB = remainder(b.bottom - origin.y);
    int column = (b.left - rL - origin.x) / Cell;
    int row = (b.top - rT - origin.y) / Cell;
    // Width and height are at least one cell, whatever the edges rounded to.
    int width = std::max(1, ((b.right - rR) - (b.left - rL)) / Cell);
    int height = std::max(1, ((b.bottom - rB) - (b.top - rT)) / Cell);

    storeLayout([&](TileLayout& l) {
        // While zoomed, the bounds are the zoomed ones: they become the zoom cell and size, the
        // normal size only shrinks to fit inside them, and the normal cell follows only a move,
        // not a resize.
        if (m_zoomStep > 0) {
            if (wasMove) {
                l.nx = column;
                l.ny = row;
            }
            l.nw = std::min<uint32_t>(l.nw, static_cast<uint32_t>(width));
            l.nh = std::min<uint32_t>(l.nh, static_cast<uint32_t>(height));
            l.zx = column;
            l.zy = row;
            l.zw = static_cast<uint32_t>(width);
            l.zh = static_cast<uint32_t>(height);
        } else {
            l.nx = column;
            l.ny = row;
            l.nw = static_cast<uint32_t>(width);
            l.nh = static_cast<uint32_t>(height);
            l.zx = column;
            l.zy = row;
            l.zw = std::max<uint32_t>(l.zw, static_cast<uint32_t>(width));
            l.zh = std::max<uint32_t>(l.zh, static_cast<uint32_t>(height));
            m_zoomable = width < 5 || height < 2;
        }
    });
    m_document.markChanged();

    // The window moves only when some edge was off the grid. A one-cell width or height is set to
    // exactly one cell, and scrollBy(0) then lines the list up with an item's top.
    if (rL != 0 || rR != 0 || rT != 0 || rB != 0) {
        int left = b.left - rL;
        int top = b.top - rT;
        int right = width == 1 ? left + Cell : b.right - rR;
        int bottom = height == 1 ? top + Cell : b.bottom - rB;
        setTileBounds({ left, top, right, bottom });
        scrollBy(0);
    }
}

Rect TeskTile::zoomedBounds(int zoomStep) const
{
    // The top-left corner stays on the normal cell while the size moves from normal toward zoom
    // size in rate steps: with normal width 3, zoom width 7, rate 4 and step 2, the width is 3 + 4
    // * 2 / 4 = 5 cells. Integer division rounds each step down.
    TileLayout l = m_document.layout();
    Point o = m_host.gridOrigin();
    int rate = std::max<int>(1, m_host.collectionSettings().zoomRate);
    int nx = l.nx, ny = l.ny, nw = static_cast<int>(l.nw), nh = static_cast<int>(l.nh);
    int zw = static_cast<int>(l.zw), zh = static_cast<int>(l.zh);
    return { o.x + Cell * nx, o.y + Cell * ny, o.x + Cell * (nx + nw) + (zw - nw) * Cell * zoomStep / rate,
        o.y + Cell * (ny + nh) + (zh - nh) * Cell * zoomStep / rate };
}

// Where the item list starts: 6 pixels when icon and badge are both hidden, one cell on a taller
// tile, two on a single-row tile showing both, else one cell.
int TeskTile::itemsLeft() const
{
    if (m_iconHidden && m_badgeHidden)
        return 6;
    if (bounds().height() > Cell)
        return Cell;
    if (!m_iconHidden && !m_badgeHidden)
        return 2 * Cell;
    return Cell;
}

// Any of these states keeps passes coming; autoscrolling counts only while the list is longer than
// the view and has unread items.
bool TeskTile::isMoving() const
{
    const CollectionSettings& settings = m_host.collectionSettings();
    bool autoscrolling = settings.autoscroll && m_hasUnread && m_viewHeight < m_contentHeight;
    return m_dirty || m_hovering || m_hoverCounter > 0 || m_zoomStep > 0 || m_hoveredItem != -1
        || autoscrolling || m_buttonHeld;
}

// --- The animation pass -----------------------------------------------------------------------

void TeskTile::runTick(uint32_t clockMs)
{
    // A fresh cursor for a pass run outside the host's pass.
    PassCursor cursor(m_toolkit);
    runTick(clockMs, cursor);
}

void TeskTile::runTick(uint32_t clockMs, PassCursor& cursor)
{
    // Runs the pass as a single tick, for callers that have not been asleep.
    runTick(clockMs, cursor, 1);
}

void TeskTile::runTick(uint32_t clockMs, PassCursor& cursor, uint32_t autoscrollTicks)
{
    // Only a hovered item or a hover reads where the pointer is.
    bool inside = (m_hoveredItem != -1 || m_hovering) && bounds().contains(cursor.position());
    // The pointer has left: the hovered item is dropped, unless a drag is under way.
    if (!inside && m_hoveredItem != -1 && m_dragMode == TileDragMode::None) {
        m_hoveredItem = -1;
        markDirty();
    }
    // Autoscroll, activity and hover run before painting, so this pass's paint shows their
    // changes.
    autoscrollSteps(autoscrollTicks);
    activityStep(clockMs);
    hoverStep(inside);
    // A dirty tile repaints whole; a tile whose list only scrolled repaints just the item area,
    // which is painted at once.
    if (m_dirty) {
        m_dirty = false;
        m_canvas.repaint();
    } else if (m_itemsMoved) {
        // Only the list scrolled: the band, icon, count and frame stand as they were.
        Rect b = bounds();
        // The smaller of the two item left edges is used, so the strip covers wherever either puts
        // the list.
        int left = std::min(itemsLeft(), TilePainter::itemsLeft(b.height(), appearance()));
        m_canvas.repaintNow({ left, ItemAreaTop, b.width() - 2, b.height() - 2 });
    }
    m_itemsMoved = false;
    // The moving flag is set again from this pass's state; when it drops, scheduleNextPass does
    // nothing and the tile rests.
    setMoving(isMoving());
    scheduleNextPass();
}

void TeskTile::scheduleNextPass()
{
    if (!m_moving)
        return;
    // A tile that only waits for its autoscroll sleeps through the ticks until it acts; the
    // ticks still count, so the pace stays the same.
    const bool onlyScrolling = !m_dirty && !m_itemsMoved && !m_hovering && m_hoverCounter == 0
        && m_zoomStep == 0 && m_hoveredItem == -1 && !m_buttonHeld && autoscrolls();
    // The due tick counts from the ticks already run: a tile waiting with pause 10 is next due 11
    // ticks on; any other moving tile is due at the next tick.
    const uint32_t wait = onlyScrolling ? ticksUntilAutoscrollActs() : 1;
    m_passOnlyAutoscroll.store(onlyScrolling, std::memory_order_relaxed);
    m_passDueTick.store(m_ticksRun + wait, std::memory_order_relaxed);
}

void TeskTile::choosePause(int index)
{
    const ItemSequence& items = m_document.visibleItems();
    int count = static_cast<int>(items.count());
    // Picks the pause for the item just brought to the top. s is the item after the one reached,
    // wrapping to 0 after the last; j is the first shown item after s, and the item before j
    // decides. With every item shown, reaching index 0 gives j = 2 and looks at item 1, the one
    // now at the top.
    int s = index == count - 1 ? 0 : index + 1;
    int j = count;
    for (int k = s + 1; k < count; ++k) {
        if (!items.at(k)->hidden()) {
            j = k;
            break;
        }
    }
    TeskItem* previous = j - 1 >= 0 ? items.at(j - 1) : nullptr;
    // An item at the top that is already visited gets the short pause, any other the long one.
    m_autoscrollPause = previous && previous->visited() ? ReadPause : UnreadPause;
}

bool TeskTile::autoscrolls() const
{
    // Autoscroll needs the setting, unread items, no drag, no hovered item and a list longer than
    // the view.
    return m_host.collectionSettings().autoscroll && m_hasUnread && m_dragMode == TileDragMode::None
        && m_hoveredItem == -1 && m_viewHeight < m_contentHeight;
}

uint32_t TeskTile::ticksUntilAutoscrollActs() const
{
    // A pause counts down to 0 and the tick after moves; a moving list acts at even values.
    if (m_autoscrollPause >= 0)
        return static_cast<uint32_t>(m_autoscrollPause) + 1;
    return m_autoscrollPause % 2 != 0 ? 1 : 2;
}

void TeskTile::autoscrollSteps(uint32_t ticks)
{
    // The loop stops as soon as autoscroll no longer applies, dropping the rest of the ticks.
    while (ticks > 0 && autoscrolls()) {
        if (m_autoscrollPause > 0) {
            // Waiting only counts down: the ticks it lasts are taken at once.
            const uint32_t waited = std::min<uint32_t>(ticks, static_cast<uint32_t>(m_autoscrollPause));
            // With pause 60 and 100 ticks, the pause drops to 0 and 40 ticks remain for the moving
            // steps that follow.
            m_autoscrollPause = static_cast<int16_t>(m_autoscrollPause - static_cast<int>(waited));
            ticks -= waited;
            continue;
        }
        autoscrollStep();
        --ticks;
    }
}

void TeskTile::autoscrollStep()
{
    if (!autoscrolls())
        return;
    if (m_autoscrollPause > 0) {
        --m_autoscrollPause;
        return;
    }
    // A pause that has run out moves the list one pixel and starts the moving phase at -1; a list
    // scrolled its whole height starts again from 0.
    if (m_autoscrollPause == 0) {
        --m_scrollY;
        if (m_scrollY <= -m_contentHeight)
            m_scrollY = 0;
        m_autoscrollPause = -1;
        markItemsMoved();
        return;
    }
    // In the moving phase the pause keeps counting down, and only even values move the list, so it
    // moves one pixel every second tick.
    --m_autoscrollPause;
    if (m_autoscrollPause % 2 != 0)
        return;
    std::lock_guard lock(m_document.itemLock());
    autoscrollMoveLocked();
}

void TeskTile::autoscrollMoveLocked()
{
    const ItemSequence& items = m_document.visibleItems();
    const int count = static_cast<int>(items.count());
    // The walk for the item holding the view's top starts at the one found last time while the
    // top is still below that item's top edge: every item above it ends above the view's top.
    int first = 0;
    int d = 0;
    if (m_scrollMark && m_scrollMark->index < count && m_scrollY < m_scrollMark->top) {
        const TeskItem* marked = items.at(static_cast<uint32_t>(m_scrollMark->index));
        if (marked == m_scrollMark->item && !marked->hidden()) {
            first = m_scrollMark->index;
            d = m_scrollMark->top;
        }
    }
    // d walks down the item tops as negative offsets: an item spans from top down to d.
    for (int i = first; i < count; ++i) {
        TeskItem* item = items.at(static_cast<uint32_t>(i));
        if (item->hidden())
            continue;
        const int top = d;
        d -= itemHeight(*item);
        // The view's top is inside this item, so the list moves one pixel. With 16-pixel items and
        // scrollY -15, item 0 ends at -16, so scrollY becomes -16.
        if (m_scrollY > d) {
            m_scrollMark = ScrollMark { i, top, item };
            --m_scrollY;
            // After the whole list has passed, it starts again from the top with the pause for the
            // first item.
            if (m_scrollY <= -m_contentHeight) {
                m_scrollY = 0;
                choosePause(i);
            }
            markItemsMoved();
            return;
        }
        // The view's top sits exactly on this item's bottom edge: the list stops and the next item
        // gets its pause. From -16 above, the next call finds -16 equal to item 0's end and pauses
        // on item 1.
        if (m_scrollY == d) {
            m_scrollMark = ScrollMark { i, top, item };
            choosePause(i);
            return;
        }
    }
}

bool TeskTile::activityStep(uint32_t clockMs)
{
    // The frame advances only while script jobs are queued or a countdown runs.
    bool busy = m_document.hasQueuedScriptJobs() || m_document.countdown() > 0;
    if (!busy)
        return false;
    // At most one frame each 100 ms. A clock that went backwards advances at once, since the
    // second test fails, so a wrapped clock cannot stall the animation.
    if (clockMs - m_activityTime < 100 && clockMs >= m_activityTime)
        return false;
    m_activityTime = clockMs;
    // The frames run 0 to 13 and wrap.
    m_activityFrame = m_activityFrame >= 13 ? 0 : m_activityFrame + 1;
    if (!m_dirty) {
        Rect b = bounds();
        // Only the top-right corner, one cell wide and half a cell high, repaints, unless the
        // whole tile already will.
        m_canvas.repaint({ b.width() - Cell, 0, b.width(), GridCell::HalfHeight });
    }
    return true;
}

void TeskTile::hoverStep(bool cursorInside)
{
    // A tile that does not zoom and has nothing left to undo skips hovering.
    if (!m_zoomable && m_zoomStep == 0 && m_hoverCounter == 0 && !m_hovering)
        return;
    // An open setup keeps the tile hovered, and so zoomed; otherwise hovering ends when the
    // pointer has left, unless a drag is under way.
    if (m_host.isSetupOpen(m_document))
        m_hovering = true;
    else if (m_dragMode == TileDragMode::None && m_hovering)
        m_hovering = cursorInside;
    // While the context menu is open, the zoom holds still.
    if (m_menuOpen)
        return;

    const CollectionSettings& settings = m_host.collectionSettings();
    int delay = std::max<int>(1, settings.zoomDelay);
    int rate = std::max<int>(1, settings.zoomRate);
    // Hovering first counts up to the zoom delay, then zooms one step per pass up to rate, each
    // step fitted to the work area. The first step makes this tile active and raises it.
    if (m_hovering) {
        if (m_hoverCounter < delay) {
            ++m_hoverCounter;
            markDirty();
        } else if (m_zoomStep < rate) {
            if (m_zoomStep == 0) {
                m_host.setActiveTile(this);
                m_host.bringTilesToFront();
                m_canvas.setZOrder(nullptr, ZOrderActivation::Activate, ZOrderRequest::Direct);
            }
            ++m_zoomStep;
            setTileBounds(m_host.monitors().fitToWorkArea(zoomedBounds(m_zoomStep)));
        }
        return;
    }
    // Leaving undoes in reverse order: the counter falls first, then the zoom. The last step, to
    // step 0, uses the normal rectangle as stored, not fitted.
    if (m_hoverCounter > 0) {
        --m_hoverCounter;
        markDirty();
    } else if (m_zoomStep > 0) {
        --m_zoomStep;
        Rect rect = zoomedBounds(m_zoomStep);
        setTileBounds(m_zoomStep > 0 ? m_host.monitors().fitToWorkArea(rect) : rect);
    }
}

// --- Scrolling --------------------------------------------------------------------------------

void TeskTile::scrollBy(int wheelDelta)
{
    // Only a list longer than the view scrolls.
    if (m_viewHeight >= m_contentHeight)
        return;
    // The delta is the low 16 bits: bit 15 set means a negative delta, scrolling down, so a delta
    // of -120 arrives as 0xFF88. A positive delta scrolls up, and 0 only lines the list up with an
    // item's top.
    bool down = (wheelDelta & 0x8000) != 0;
    bool up = !down && static_cast<int16_t>(wheelDelta) > 0;
    // At the top, only scrolling down can change anything.
    if (m_scrollY >= 0 && !down)
        return;

    std::unique_lock lock(m_document.itemLock());
    const ItemSequence& items = m_document.visibleItems();
    int count = static_cast<int>(items.count());
    int bottom = m_scrollY;
    int edgeHeight = -1;
    bool finished = false;
    // The walk may restart once from the first item when the list has been scrolled past it.
    for (int pass = 0; pass < 2 && edgeHeight < 0; ++pass) {
        for (int i = 0; i < count; ++i) {
            TeskItem* item = items.at(i);
            if (item->hidden())
                continue;
            int height = itemHeight(*item);
            bottom += height;
            if (bottom < 0)
                continue;
            edgeHeight = height;
            if (down) {
                // Down scrolls by that item's height only while the list has not reached its end.
                if (m_contentHeight - m_viewHeight >= -m_scrollY)
                    m_scrollY -= height;
                finished = true;
            } else if (up) {
                // Up brings that item's height back, never past the top.
                m_scrollY = std::min(0, m_scrollY + height);
                finished = true;
            }
            break;
        }
    }
    if (!finished && edgeHeight >= 0) {
        // Lining up: with a 16-pixel item, 5 visible pixels scroll it out of view, while 12
        // visible pixels bring back 4 so it shows whole.
        if (bottom < edgeHeight / 2)
            m_scrollY -= bottom;
        else
            m_scrollY += edgeHeight - bottom;
        m_scrollY = std::min(0, m_scrollY);
    }
    lock.unlock();
    markDirty();
    // After a wheel turn another item lies under the pointer, so the hover is updated.
    if (wheelDelta != 0) {
        Point cursor = m_toolkit.cursorPosition();
        Rect b = bounds();
        if (b.contains(cursor))
            updateHover({ cursor.x - b.left, cursor.y - b.top });
    }
}

void TeskTile::dragScrollTo(Point cursor)
{
    Rect b = bounds();
    int oldX = m_scrollX;
    int oldY = m_scrollY;
    // Horizontally the list follows the drag from where it stood at the press, kept between
    // viewWidth - contentWidth and 0.
    if (int contentWidth = this->contentWidth(); m_viewWidth < contentWidth) {
        int x = m_pressScrollX + (cursor.x - m_pressX - b.left);
        if (-x > contentWidth - m_viewWidth)
            m_scrollX = m_viewWidth - contentWidth;
        else
            m_scrollX = std::min(x, 0);
    }
    if (m_viewHeight < m_contentHeight) {
        int y = m_pressScrollY + (cursor.y - m_pressY - b.top);
        int range = m_contentHeight - m_viewHeight;
        // Inside the range the list follows the drag, never past the top.
        if (-y < range) {
            m_scrollY = std::min(y, 0);
        } else {
            if (y > m_pressScrollY && m_scrollY < y)
                m_scrollY = y;
            // Past the end, the position goes to viewHeight - contentHeight - 1 when the press or
            // the current position was still inside the range.
            if (-m_pressScrollY < range || -m_scrollY < range)
                m_scrollY = m_viewHeight - m_contentHeight - 1;
        }
    }
    if (m_scrollX != oldX || m_scrollY != oldY)
        markDirty();
}

// --- Input ------------------------------------------------------------------------------------

void TeskTile::setCursor(CursorShape shape)
{
    m_canvas.setCursor(shape);
}

void TeskTile::leftDown(Point client, int64_t nowMs)
{
    // A press makes this tile active, raises it, hides any tip and ends the document's alert
    // before anything else.
    m_host.setActiveTile(this);
    m_host.bringTilesToFront();
    if (HoverTips* tips = m_host.tips())
        tips->hideTip();
    m_document.setAlerting(false);
    m_pressX = client.x;
    m_pressY = client.y;
    m_pressScrollX = m_scrollX;
    m_pressScrollY = m_scrollY;
    // A press time of 0 means no press, so a press at time 0 is stored as 1.
    m_pressTime = nowMs == 0 ? 1 : nowMs;
    m_buttonHeld = true;
    setMoving(true);
    // Pending means a click or a drag scroll, decided when the pointer moves or the button comes
    // up.
    m_dragMode = TileDragMode::Pending;

    Rect b = bounds();
    int w = b.width();
    int h = b.height();
    int x = client.x;
    int y = client.y;
    int band = m_host.bandHeight();
    // Zones: the band and 4 pixels below it move the tile; the 9-pixel corners at the bottom
    // resize two edges; the outer 5 pixels at the sides and bottom resize one edge. The 6th to 9th
    // pixels at the sides show the edge cursor but stay pending.
    if (y < band + 4) {
        m_dragMode = TileDragMode::Move;
        setCursor(CursorShape::Move);
    } else if (x <= 9 && y >= h - 9) {
        m_dragMode = TileDragMode::ResizeBottomLeft;
        setCursor(CursorShape::LeftEdge);
    } else if (x <= 5) {
        m_dragMode = TileDragMode::ResizeLeft;
        setCursor(CursorShape::LeftEdge);
    } else if (x <= 9) {
        setCursor(CursorShape::LeftEdge);
    } else if (x >= w - 9 && y >= h - 9) {
        m_dragMode = TileDragMode::ResizeBottomRight;
        setCursor(CursorShape::Edge);
    } else if (x >= w - 5) {
        m_dragMode = TileDragMode::ResizeRight;
        setCursor(CursorShape::Edge);
    } else if (x >= w - 9) {
        setCursor(CursorShape::Edge);
    } else if (y >= h - 5) {
        m_dragMode = TileDragMode::ResizeBottom;
        setCursor(CursorShape::Edge);
    } else {
        setCursor(CursorShape::Item);
    }
    markDirty();
}

void TeskTile::resizeTo(Point screen)
{
    Rect b = bounds();
    Rect r = b;
    switch (m_dragMode) {
    case TileDragMode::ResizeLeft:
        // Each dragged edge stays at least one cell from the opposite edge.
        r.left = std::min(screen.x, b.right - Cell);
        break;
    case TileDragMode::ResizeRight:
        r.right = std::max(screen.x, b.left + Cell);
        break;
    case TileDragMode::ResizeBottom:
        r.bottom = std::max(screen.y, b.top + Cell);
        break;
    case TileDragMode::ResizeBottomLeft:
        r.left = std::min(screen.x, b.right - Cell);
        r.bottom = std::max(screen.y, b.top + Cell);
        break;
    case TileDragMode::ResizeBottomRight:
        r.right = std::max(screen.x, b.left + Cell);
        r.bottom = std::max(screen.y, b.top + Cell);
        break;
    default:
        return;
    }
    if (r == b)
        return;
    int growth = r.height() - b.height();
    setTileBounds(r);
    // A list scrolled down follows a bottom edge pulled straight down or by the right corner,
    // so no empty space opens below it; the left corner leaves the list where it stands.
    const bool followsBottom
        = m_dragMode == TileDragMode::ResizeBottom || m_dragMode == TileDragMode::ResizeBottomRight;
    // Pulling the bottom edge down by 10 with scrollY -30 gives -20, and a view taller than the
    // whole list returns to the top.
    if (followsBottom && growth > 0 && m_scrollY < 0) {
        m_scrollY = std::min(0, m_scrollY + growth);
        if (m_viewHeight > m_contentHeight)
            m_scrollY = 0;
    }
}

void TeskTile::mouseMove(Point client, bool leftHeld, int64_t)
{
    Rect b = bounds();
    Point screen { b.left + client.x, b.top + client.y };
    // With the button held, moves drag; otherwise they hover.
    if (leftHeld && m_buttonHeld) {
        dragTo(client, screen);
        return;
    }
    // A tile that zooms starts hovering on any move; a tile that does not stops hovering, unless a
    // press is pending or a drag scroll runs.
    if (m_zoomable) {
        m_hovering = true;
        setMoving(true);
    } else if (!m_buttonHeld && m_dragMode != TileDragMode::Pending && m_dragMode != TileDragMode::Scroll) {
        m_hovering = false;
    }
    hoverAt(client);
}

void TeskTile::dragTo(Point client, Point screen)
{
    Rect b = bounds();
    TeskTile* active = m_host.activeTile();
    // While dragging, the window is ordered against the active tile when it is another one, with
    // the change deferred.
    m_canvas.setZOrder(active && active != this ? &active->canvas() : nullptr, ZOrderActivation::Activate,
        ZOrderRequest::Deferred);
    bool sizing = m_dragMode == TileDragMode::Move
        || (m_dragMode >= TileDragMode::ResizeLeft && m_dragMode <= TileDragMode::ResizeBottomRight);
    int rate = std::max<int>(1, m_host.collectionSettings().zoomRate);
    // Moving or resizing a zoomable tile that is not fully zoomed ends the hover, so it shrinks
    // back while it is dragged.
    if (sizing && m_zoomable && m_zoomStep < rate)
        m_hovering = false;
    switch (m_dragMode) {
    case TileDragMode::Move: {
        int x = screen.x - m_pressX;
        int y = screen.y - m_pressY;
        if (x != b.left || y != b.top)
            m_canvas.move(x, y);
        break;
    }
    case TileDragMode::ResizeLeft:
    case TileDragMode::ResizeRight:
    case TileDragMode::ResizeBottom:
    case TileDragMode::ResizeBottomLeft:
    case TileDragMode::ResizeBottomRight:
        resizeTo(screen);
        break;
    case TileDragMode::Scroll:
        dragScrollTo(screen);
        break;
    case TileDragMode::Pending:
        // A pending press becomes a drag scroll once the pointer has moved more than one pixel on
        // either axis.
        if (std::abs(client.x - m_pressX) > 1 || std::abs(client.y - m_pressY) > 1) {
            m_dragMode = TileDragMode::Scroll;
            setCursor(CursorShape::Scroll);
            dragScrollTo(screen);
        }
        break;
    default:
        break;
    }
}

void TeskTile::hoverAt(Point client)
{
    Rect b = bounds();
    int band = m_host.bandHeight();
    HoverTips* tips = m_host.tips();
    // The zones follow those of leftDown: over the band and the edges the tip is hidden, and only
    // the list area updates the hovered item.
    if (client.y < band + 4) {
        setCursor(CursorShape::Move);
        if (tips)
            tips->hideTip();
    } else if (client.x <= 5) {
        setCursor(CursorShape::LeftEdge);
        if (tips)
            tips->hideTip();
    } else if (client.x >= b.width() - 9 || client.y >= b.height() - 5) {
        setCursor(CursorShape::Edge);
        if (tips)
            tips->hideTip();
    } else {
        setCursor(CursorShape::Item);
        updateHover(client);
    }
}

int TeskTile::itemAt(Point client, int* itemTop)
{
    int left = itemsLeft();
    int band = m_host.bandHeight();
    // Left of the list, or below the list's height plus the band and 10 pixels, there is no item.
    if (client.x <= left || client.y >= m_contentHeight + band + 10)
        return -1;
    std::lock_guard lock(m_document.itemLock());
    const ItemSequence& items = m_document.visibleItems();
    int count = static_cast<int>(items.count());
    // Tops start at the band, shifted by the scroll. A list scrolled up is walked a second time,
    // since its repeat shows below its end.
    int top = m_scrollY + band;
    for (int pass = 0; pass < (m_scrollY < 0 ? 2 : 1); ++pass) {
        for (int i = 0; i < count; ++i) {
            TeskItem* item = items.at(i);
            if (item->hidden())
                continue;
            int height = itemHeight(*item);
            if (client.y >= top && client.y < top + height) {
                // An item whose top lies at or below the view's height is out of view and is not
                // hit.
                if (top >= m_viewHeight)
                    return -1;
                if (itemTop)
                    *itemTop = top;
                return i;
            }
            top += height;
        }
    }
    return -1;
}

void TeskTile::updateHover(Point client)
{
    // The item's top as the walk met it: an item of the list's repeat below its end lies one
    // list height lower than its first showing.
    int top = 0;
    int item = itemAt(client, &top);
    HoverTips* tips = m_host.tips();
    Rect b = bounds();
    if (item != m_hoveredItem) {
        m_hoveredItem = item;
        markDirty();
        if (item >= 0 && tips) {
            std::string title;
            std::string body;
            int height = 0;
            bool fits = false;
            {
                std::lock_guard lock(m_document.itemLock());
                const ItemSequence& items = m_document.visibleItems();
                // A script may have removed items since the walk.
                if (size_t(item) >= items.count())
                    return;
                TeskItem* hovered = items.at(item);
                measureItemLocked(*hovered);
                title = hovered->title().value_or("");
                body = hovered->note().value_or("");
                height = itemHeight(*hovered);
                // The tip shows when the title is wider than the view or the item has a note; it
                // sits below the item, 13 pixels in from the tile's left.
                fits = hovered->size().width <= m_viewWidth;
            }
            if (fits && body.empty())
                tips->hideTip();
            else
                tips->showTip({ b.left + 13, b.top + top + height }, title, body, TipKind::Item);
        }
    }
    if (item >= 0 || !tips)
        return;

    // Not over an item: the icon's and the badge's tips.
    bool compact = b.height() == Cell;
    Point p = client;
    bool overIcon = p.x > 5 && p.x < 31 && p.y > 9 && p.y < 25;
    bool overBadge
        = compact ? (p.x > 31 && p.x < 57 && p.y > 9 && p.y < 25) : (p.x < 31 && p.y > 25 && p.y < 42);
    std::string text;
    TipKind kind = TipKind::Icon;
    // With the icon hidden, its place shows the badge, and so the badge's tip.
    if (overIcon && !m_iconHidden && !m_document.title().empty()) {
        text = m_document.pictures().infoText(IconSlotId::A);
    } else if (overIcon && m_iconHidden && !m_badgeHidden) {
        text = m_document.pictures().infoText(IconSlotId::B);
        kind = TipKind::Badge;
    } else if (overBadge && !m_iconHidden && !m_badgeHidden) {
        text = m_document.pictures().infoText(IconSlotId::B);
        kind = TipKind::Badge;
    } else {
        return;
    }
    // A tip of the same kind already showing is left alone, so moving within the icon does not
    // show it again on every move.
    if (tips->tipKind() != static_cast<int>(kind))
        tips->showTip({ b.left, b.top + client.y + 6 }, text, {}, kind);
}

void TeskTile::clickAt(Point client)
{
    // A click on an item is handed to the document as that item's index.
    if (m_hoveredItem != -1) {
        m_document.setPendingClick(m_hoveredItem);
        return;
    }
    Rect b = bounds();
    // The icon column is two cells wide on a single-row tile and one on a taller one.
    int columnRight = b.height() == Cell ? 2 * Cell : Cell;
    bool inside = client.x >= 0 && client.y >= 0 && client.x < b.width() && client.y < b.height();
    // Clicking an empty list right of the icon column opens the tesk's setup, when it has one; any
    // other click is a click on the title.
    if (m_document.visibleItems().count() == 0 && inside && client.x >= columnRight
        && m_host.hasSetup(m_document)) {
        m_host.openSetup(m_document);
        return;
    }
    m_document.setPendingClick(TeskDocument::TitleClick);
}

void TeskTile::bringBackIfOffScreen()
{
    Rect b = bounds();
    Rect fitted = m_host.monitors().bringBackIfOffScreen(b);
    if (fitted != b)
        setTileBounds(fitted);
}

void TeskTile::leftUp(Point client, int64_t nowMs)
{
    m_buttonHeld = false;
    m_host.setActiveTile(this);
    m_document.setAlerting(false);
    // A horizontal drag scroll lasts only while the button is held.
    m_scrollX = 0;
    switch (m_dragMode) {
    case TileDragMode::Move:
    case TileDragMode::ResizeLeft:
    case TileDragMode::ResizeRight:
    case TileDragMode::ResizeBottom:
    case TileDragMode::ResizeBottomLeft:
    case TileDragMode::ResizeBottomRight:
        // A tile dropped off every screen comes back into the nearest work area.
        bringBackIfOffScreen();
        // Only a move may change the normal cell of a zoomed tile; after snapping, the list is
        // measured again for the new size.
        snapToGrid(m_dragMode == TileDragMode::Move);
        measureContent();
        setCursor(CursorShape::Item);
        break;
    case TileDragMode::Scroll:
        // After a drag scroll the hovered item is dropped and the list lines up with an item's
        // top.
        m_hoveredItem = -1;
        scrollBy(0);
        break;
    case TileDragMode::Pending:
        // Only a release within ClickMs of the press counts as a click.
        if (m_pressTime != 0 && nowMs - m_pressTime < ClickMs)
            clickAt(client);
        break;
    default:
        break;
    }
    m_dragMode = TileDragMode::None;
    m_pressTime = 0;
    markDirty();
}

void TeskTile::rightUp(Point client)
{
    m_host.setActiveTile(this);
    if (HoverTips* tips = m_host.tips())
        tips->hideTip();
    m_document.setAlerting(false);
    // During a drag the right button opens no menu.
    if (m_dragMode == TileDragMode::None)
        showMenu(client);
}

// --- Context menu -----------------------------------------------------------------------------

void TeskTile::buildMenu(PopupMenu& menu)
{
    std::string title = m_document.title();
    if (!title.empty()) {
        // The title entry is greyed when the document has no default link to open.
        menu.addItem(title, static_cast<int>(TileMenuEntry::Title),
            m_document.defaultLink() ? MenuItemState::Normal : MenuItemState::Greyed);
        menu.addSeparator();
    }
    TeskScriptRuntime* runtime = TeskScriptRuntime::of(m_document);
    // Stop Refresh replaces Refresh while a countdown runs or the script has queued jobs that are
    // not aborted.
    bool stoppable = m_document.countdown() > 0
        || (runtime && runtime->hasQueuedJobs() && !runtime->context().isAborted());
    if (stoppable)
        menu.addItem("Stop Refresh", static_cast<int>(TileMenuEntry::StopRefresh));
    else
        menu.addItem("Refresh", static_cast<int>(TileMenuEntry::Refresh));
    menu.addSeparator();

    {
        std::lock_guard lock(m_document.itemLock());
        const ItemSequence& items = m_document.visibleItems();
        int count = static_cast<int>(items.count());
        if (count > 0) {
            bool unread = false;
            bool visited = false;
            bool anyShown = false;
            for (int i = 0; i < count; ++i) {
                TeskItem* item = items.at(i);
                if (item->hidden())
                    continue;
                anyShown = true;
                unread = unread || !item->visited();
                visited = visited || item->visited();
            }
            if (unread)
                menu.addItem("Dismiss All Items", static_cast<int>(TileMenuEntry::DismissAll));
            if (visited)
                menu.addItem("Delete Visited Items", static_cast<int>(TileMenuEntry::DeleteVisited));
            // The entries for one item show only for a hovered item inside the list and when some
            // item is shown.
            if (anyShown && m_hoveredItem >= 0 && m_hoveredItem < count) {
                if (!items.at(m_hoveredItem)->visited())
                    menu.addItem("Dismiss This Item", static_cast<int>(TileMenuEntry::DismissThis));
                menu.addItem("Delete This Item", static_cast<int>(TileMenuEntry::DeleteThis));
            }
            menu.addSeparator();
        }
    }
    menu.addItem("Hide Tesk", static_cast<int>(TileMenuEntry::HideTesk));
    menu.addItem("Delete Tesk", static_cast<int>(TileMenuEntry::DeleteTesk));
    if (m_host.developerMode())
        menu.addItem("Reload Tesk", static_cast<int>(TileMenuEntry::ReloadTesk));
    menu.addSeparator();
    menu.addItem("Tesk Setup", static_cast<int>(TileMenuEntry::TeskSetup));
}

void TeskTile::showMenu(Point client)
{
    // The menu drag mode and the open flag keep drags and the hover zoom still while the menu is
    // tracked.
    m_menuOpen = true;
    m_dragMode = TileDragMode::Menu;
    int chosen = 0;
    {
        PopupMenu menu(m_toolkit);
        buildMenu(menu);
        Rect b = bounds();
        // The menu is gone before its entry is acted on; 0 means nothing was chosen.
        chosen = menu.track(b.left + client.x, b.top + client.y, &m_canvas);
    }
    m_dragMode = TileDragMode::None;
    m_menuOpen = false;
    if (chosen > 0)
        performMenuEntry(static_cast<TileMenuEntry>(chosen));
}

void TeskTile::performMenuEntry(TileMenuEntry entry)
{
    TeskCollection* collection = m_document.collection();
    int index = collection ? collection->indexOf(&m_document) : -1;
    // Each entry returns on its own except the item changes, which fall through to mark the
    // document changed, measure the list and repaint.
    switch (entry) {
    case TileMenuEntry::Title:
        if (std::optional<std::string> link = m_document.defaultLink())
            m_document.openLink(*link);
        return;
    case TileMenuEntry::Refresh:
        // A countdown of 1 refreshes the document at its next tick.
        m_document.setCountdown(1);
        m_host.setOnline(true);
        return;
    case TileMenuEntry::StopRefresh:
        m_document.cancelRefresh();
        m_document.setCountdown(0);
        markDirty();
        return;
    case TileMenuEntry::DismissAll:
    case TileMenuEntry::DeleteVisited:
    case TileMenuEntry::DismissThis:
    case TileMenuEntry::DeleteThis:
        changeItems(entry);
        break;
    case TileMenuEntry::HideTesk:
        if (collection && index >= 0)
            collection->showTile(index, false);
        return;
    case TileMenuEntry::TeskSetup:
        m_host.openSetup(m_document);
        return;
    case TileMenuEntry::DeleteTesk:
        // The collection may delete this tile at once: nothing of it is touched afterwards.
        if (collection && index >= 0)
            collection->removeTesk(index);
        return;
    case TileMenuEntry::ReloadTesk: {
        // The host is held in a local, so emptying the cache after reloadTesk does not read it
        // through the tile.
        TileHost& host = m_host;
        if (collection && index >= 0)
            collection->reloadTesk(index);
        host.emptyDownloadCache();
        return;
    }
    }
    m_document.markChanged();
    measureContent();
    markDirty();
}

void TeskTile::changeItems(TileMenuEntry entry)
{
    std::lock_guard lock(m_document.itemLock());
    if (entry == TileMenuEntry::DismissAll || entry == TileMenuEntry::DeleteVisited) {
        const ItemSequence& items = m_document.visibleItems();
        // Walking from the end means a removal shifts only items already visited, so the indexes
        // still to come stay right.
        for (int i = static_cast<int>(items.count()) - 1; i >= 0; --i) {
            TeskItem* item = items.at(i);
            if (item->hidden())
                continue;
            if (entry == TileMenuEntry::DismissAll)
                item->setVisited(true);
            else if (item->visited())
                m_document.removeItem(i, ItemRemoval::KeepRemoved);
        }
        return;
    }
    // The single-item entries act on the item hovered when the menu was built.
    TeskItem* item = m_hoveredItem >= 0 ? m_document.visibleItems().at(m_hoveredItem) : nullptr;
    if (!item)
        return;
    if (entry == TileMenuEntry::DismissThis)
        item->setVisited(true);
    else
        m_document.removeItem(m_hoveredItem, ItemRemoval::KeepRemoved);
    // The hovered index is dropped, since it may now point at another item or past the end.
    m_hoveredItem = -1;
}

// --- Painting and events ----------------------------------------------------------------------

TileAppearance TeskTile::appearance() const
{
    TileAppearance a;
    a.hoverCounter = m_hoverCounter;
    a.zoomDelay = m_host.collectionSettings().zoomDelay;
    a.hoveredItem = m_hoveredItem;
    // The painter is told only whether a press is under way, not when it happened.
    a.pressTime = m_pressTime == 0 ? 0 : 1;
    a.scrollX = m_scrollX;
    a.scrollY = m_scrollY;
    a.viewHeight = m_viewHeight;
    a.activityFrame = m_activityFrame;
    a.iconHidden = m_iconHidden;
    a.badgeHidden = m_badgeHidden;
    return a;
}

void TeskTile::paint(DrawSurface& surface, int x, int y, int width, int height)
{
    // Without a renderer from the host nothing is painted.
    TileRenderer* renderer = m_host.renderer();
    if (!renderer)
        return;
    // The painter asks for the sizes of the items it reaches, and only those are measured.
    DocumentTileContent content(
        m_document, m_host.images(), &m_lines, [this](TeskItem& item) { measureItemLocked(item); });
    TilePaintResult result = renderer->paint(surface, x, y, width, height, content, appearance());
    // Whether the list has unread items is learned only from painting, and it can start or stop
    // the autoscroll.
    if (result.hasUnread != m_hasUnread) {
        m_hasUnread = result.hasUnread;
        setMoving(isMoving());
    }
}

bool TeskTile::onEvent(Component&, EventCode code, long param1, long param2)
{
    // The ticks the autoscroll slept through passed before this input.
    catchUpTicks();
    // Every event here carries the client point in param2.
    Point client = unpackPoint(param2);
    switch (code) {
    case EventCode::MouseMove:
        mouseMove(client, (param1 & LeftButtonDown) != 0, steadyMs());
        return true;
    case EventCode::LeftDown:
        leftDown(client, steadyMs());
        return true;
    case EventCode::LeftUp:
        leftUp(client, steadyMs());
        return true;
    case EventCode::RightUp:
        rightUp(client);
        return true;
    case EventCode::MouseWheel:
        // Only the low 16 bits of param2 are passed on as the wheel's delta.
        scrollBy(static_cast<int>(param2) & 0xffff);
        return true;
    case EventCode::CloseQuery:
        if (HoverTips* tips = m_host.tips())
            tips->hideTip();
        *reinterpret_cast<bool*>(param1) = false;
        m_host.quit();
        return true;
    default:
        return false;
    }
}
