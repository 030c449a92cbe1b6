#include "presentation/Desktop.h"

#include "docs/TeskCollection.h"
#include "gfx/Font.h"
#include "presentation/ApplicationCommands.h"
#include "presentation/GridCell.h"
#include "presentation/HoverTips.h"
#include "presentation/MainWindow.h"
#include "presentation/SideBar.h"
#include "presentation/TeskTile.h"
#include "presentation/TitleBar.h"
#include "toolkit/Canvas.h"
#include "toolkit/Toolkit.h"
#include "toolkit/WindowPosBatch.h"

#include <algorithm>

Desktop::Desktop(Toolkit& toolkit, ApplicationCommands& application, DesktopServices services)
    : m_toolkit(toolkit)
    , m_application(application)
    , m_services(std::move(services))
    , m_monitors(toolkit.monitorSource())
    , m_placement(m_monitors)
    , m_mainWindow(std::make_unique<MainWindow>(toolkit, m_monitors))
{ }

Desktop::~Desktop() = default;

void Desktop::createMainWindow(Point titleBarTopLeft)
{
    m_mainWindow->create(*this);
    // Bars stored off today's screens (a larger or a second screen, now gone) come back.
    Rect frame = Rect::fromSize(titleBarTopLeft.x - SideBar::Width, titleBarTopLeft.y,
        SideBar::Width + TitleBar::Width, SideBar::Height);
    Rect fitted = m_monitors.bringBackIfOffScreen(frame);
    Point p { titleBarTopLeft.x + fitted.left - frame.left, titleBarTopLeft.y + fitted.top - frame.top };
    m_mainWindow->setOrigin(p);
    m_mainWindow->show();
}

std::unique_ptr<TileView> Desktop::createTile(TeskDocument& document)
{
    auto tile = std::make_unique<TeskTile>(document, *this, m_toolkit);
    std::lock_guard lock(m_tilesLock);
    m_tiles.push_back(tile.get());
    return tile;
}

void Desktop::forgetTile(TeskTile& tile)
{
    std::lock_guard lock(m_tilesLock);
    m_tiles.erase(std::remove(m_tiles.begin(), m_tiles.end(), &tile), m_tiles.end());
    std::erase(m_passTiles, &tile);
    if (m_activeTile == &tile)
        m_activeTile = nullptr;
}

std::vector<TeskTile*> Desktop::tiles() const
{
    std::lock_guard lock(m_tilesLock);
    return m_tiles;
}

bool Desktop::routeWheel(Point point, int delta, bool modalOpen)
{
    if (modalOpen)
        return false;
    TeskTile* chosen = nullptr;
    for (TeskTile* tile : tiles()) {
        if (!tile->isShown() || !tile->bounds().contains(point))
            continue;
        // Of overlapping tiles, the one being zoomed or hovered lies above the others.
        if (!chosen || tile == m_activeTile || tile->isHovering())
            chosen = tile;
    }
    if (!chosen)
        return false;
    chosen->scrollBy(delta & 0xffff);
    return true;
}

void Desktop::setRefreshing(bool refreshing)
{
    if (m_refreshing.exchange(refreshing) == refreshing)
        return;
    m_toolkit.post([this, refreshing] { m_mainWindow->setRefreshing(refreshing); });
}

// --- ApplicationWindows -----------------------------------------------------------------------

void Desktop::minimise(bool animate)
{
    if (m_tips)
        m_tips->hideTip();
    for (TeskTile* tile : tiles()) {
        if (tile->isShown())
            tile->canvas().setVisible(false);
    }
    // Without a tray the bars stay: nothing may vanish without a way back.
    bool tray = m_services.trayAvailable && m_services.trayAvailable();
    if (m_mainWindow->isCreated() && tray) {
        if (animate && m_services.animateTray)
            m_services.animateTray(true, m_mainWindow->titleBarBounds());
        m_mainWindow->hide();
    }
    m_minimised = true;
}

void Desktop::restore(bool animate)
{
    if (m_mainWindow->isCreated()) {
        if (animate && m_services.animateTray && !m_mainWindow->titleBar()->canvas().isVisible())
            m_services.animateTray(false, m_mainWindow->titleBarBounds());
        m_mainWindow->show();
    }
    for (TeskTile* tile : tiles()) {
        if (tile->isShown())
            tile->canvas().setVisible(true);
    }
    m_minimised = false;
}

void Desktop::setTrayBusy()
{
    if (m_services.setTrayBusy)
        m_services.setTrayBusy();
}

void Desktop::removeTrayIcon()
{
    if (m_services.removeTrayIcon)
        m_services.removeTrayIcon();
    destroyWindows();
}

void Desktop::bringToFront(bool)
{
    // Restoring Tesks at start asks once per Tesk, and each restack goes through the window
    // manager for every tile: the requests made before the event loop turns again share one
    // restack, which leaves the stacking the last of them would.
    if (m_frontQueued.exchange(true))
        return;
    m_toolkit.post([this] {
        m_frontQueued = false;
        if (m_mainWindow->isCreated())
            m_mainWindow->raise();
        bringTilesToFront();
    });
}

void Desktop::showOnline(bool online)
{
    if (m_mainWindow->isCreated())
        m_mainWindow->setOnline(online);
    // Tesks due by time refresh only on line.
    if (m_services.wakeTicker)
        m_services.wakeTicker();
}

void Desktop::applyAlwaysOnTop(bool onTop)
{
    m_alwaysOnTop = onTop;
    if (m_mainWindow->isCreated())
        m_mainWindow->setAlwaysOnTop(onTop);
    for (TeskTile* tile : tiles())
        tile->setAlwaysOnTop(onTop);
}

void Desktop::applyAlpha(uint8_t alpha)
{
    if (m_mainWindow->isCreated())
        m_mainWindow->setAlpha(alpha);
    for (TeskTile* tile : tiles())
        tile->setAlpha(alpha);
}

void Desktop::tick(uint32_t, uint32_t clockMs)
{
    if (m_passWaiting && clockMs - m_lastPassClock >= AutoscrollPassGapMs) {
        bool asked = false;
        {
            std::lock_guard lock(m_tilesLock);
            asked = !m_passTiles.empty();
        }
        // A pass queued meanwhile for another reason may have served the tiles already.
        if (asked)
            queuePass(clockMs);
        m_passWaiting = false;
    }
    // The side bar turns only while Tesks refresh: no pass is asked otherwise.
    if (!m_refreshing)
        return;
    m_barsPending = true;
    queuePass(clockMs);
}

uint32_t Desktop::msUntilNextTick(uint32_t, uint32_t) const
{
    return m_refreshing || m_passWaiting ? 0 : Ticker::notNeeded;
}

void Desktop::requestPass(TeskTile& tile, uint32_t clockMs, bool onlyAutoscroll)
{
    {
        std::lock_guard lock(m_tilesLock);
        m_passTiles.push_back(&tile);
    }
    if (onlyAutoscroll && clockMs - m_lastPassClock < AutoscrollPassGapMs) {
        m_passWaiting = true;
        return;
    }
    queuePass(clockMs);
}

void Desktop::queuePass(uint32_t clockMs)
{
    // One queued pass serves the bars and every tile that asked since the last one, so the
    // user-interface thread wakes at most once per tick whatever the number of tiles.
    m_passClock = clockMs;
    // Several tiles ask at a tick: only the first of them queues, and the rest only read.
    if (m_passQueued.load() || m_passQueued.exchange(true))
        return;
    m_lastPassClock = clockMs;
    m_passWaiting = false;
    m_toolkit.post([this] {
        m_passQueued = false;
        uint32_t clockMs = m_passClock;
        if (m_barsPending.exchange(false) && m_mainWindow->isCreated())
            m_mainWindow->animationTick();
        // Only the tiles that asked are visited: a resting or waiting tile costs the pass nothing.
        std::vector<TeskTile*> asked;
        {
            std::lock_guard lock(m_tilesLock);
            asked.swap(m_passTiles);
        }
        PassCursor cursor(m_toolkit);
        for (TeskTile* tile : asked)
            tile->runPendingPass(clockMs, cursor);
    });
}

void Desktop::destroyWindows()
{
    for (TeskTile* tile : tiles())
        tile->canvas().setVisible(false);
    if (m_mainWindow->isCreated())
        m_mainWindow->hide();
    m_mainWindow.reset();
    m_mainWindow = std::make_unique<MainWindow>(m_toolkit, m_monitors);
}

// --- BarRequests ------------------------------------------------------------------------------

void Desktop::command(BarCommand code, int argument)
{
    // Without a tray the bars stayed when minimising: a press on them brings the tiles back.
    bool tray = m_services.trayAvailable && m_services.trayAvailable();
    if (!tray && m_application.isMinimised()
        && (code == BarCommand::Pressed || code == BarCommand::Minimize)) {
        m_application.restore(false);
        if (code == BarCommand::Minimize)
            return;
    }
    if (code == BarCommand::OnlineHelp) {
        if (m_services.openHelp)
            m_services.openHelp();
        return;
    }
    m_application.onCommand(static_cast<int>(code), argument);
}

void Desktop::moveTilesBy(WindowPosBatch& batch, int dx, int dy)
{
    std::vector<TeskTile*> all = tiles();
    // The bars have their new places already. A tile at rest goes to its own cell from the new
    // origin rather than by the displacement from where its window stands: a window manager
    // holds windows pushed towards the screen's edge partly on screen, and their reported
    // places would otherwise pile the tiles up for good.
    Point origin = gridOrigin();
    for (TeskTile* tile : all) {
        Rect b = tile->bounds();
        if (tile->zoomStep() == 0) {
            TileLayout cell = tile->layout();
            batch.deferMove(tile->canvas(), origin.x + GridCell::Width * cell.nx,
                origin.y + GridCell::Height * cell.ny, 0, 0);
        } else {
            batch.deferMove(tile->canvas(), b.left + dx, b.top + dy, 0, 0);
        }
    }
    batch.end();
    if (m_services.originChanged)
        m_services.originChanged(gridOrigin());
    for (TeskTile* tile : all) {
        if (tile->isShown())
            tile->markDirty();
    }
}

void Desktop::showMenuAt(Point point)
{
    if (m_services.showApplicationMenu)
        m_services.showApplicationMenu(point);
}

void Desktop::showTip(Point point, std::string_view text)
{
    if (m_tips && !m_tips->showsTitle(text))
        m_tips->showTip(point, text, {}, TipKind::Bar);
}

// --- TileHost ---------------------------------------------------------------------------------

Point Desktop::gridOrigin() const
{
    return m_mainWindow->isCreated() ? m_mainWindow->origin() : Point { 50, 63 };
}

const CollectionSettings& Desktop::collectionSettings() const
{
    return m_collection ? m_collection->settings() : m_defaultSettings;
}

int Desktop::bandHeight() const
{
    return m_services.bandHeight ? m_services.bandHeight() : 5;
}

Point Desktop::measureTitle(std::string_view title, bool bold)
{
    const Font* font = bold ? m_services.boldItemFont : m_services.itemFont;
    if (!font)
        return { 0, 0 };
    Size size = font->textSize(title);
    return { size.width, size.height };
}

void Desktop::setActiveTile(TeskTile* tile)
{
    m_activeTile = tile;
    if (m_collection)
        m_collection->setActiveTile(tile);
}

void Desktop::bringTilesToFront()
{
    TeskTile* active = m_activeTile;
    for (TeskTile* tile : tiles()) {
        if (!tile->isShown() || tile == active)
            continue;
        tile->canvas().setTopmost(true);
        tile->canvas().setTopmost(m_alwaysOnTop);
    }
    if (active && active->isShown()) {
        active->canvas().setTopmost(true);
        active->canvas().setTopmost(m_alwaysOnTop);
    }
}

void Desktop::placeTile(TeskTile& tile, bool isNew)
{
    std::vector<Rect> occupied;
    for (TeskTile* other : tiles()) {
        if (other != &tile && other->isShown())
            occupied.push_back(other->bounds());
    }
    Rect bounds = tile.bounds();
    if (!isNew && !TilePlacement::overlapsAny(bounds, occupied))
        return;
    Point origin = gridOrigin();
    PlacementChoice choice = m_placement.findFreeCell(origin, TilePlacement::wholeCells(bounds), occupied);
    if (!choice.found) {
        tile.setCell(0, 0);
        return;
    }
    if ((choice.dx != 0 || choice.dy != 0) && m_mainWindow->isCreated())
        m_mainWindow->setOrigin({ origin.x + choice.dx, origin.y + choice.dy - GridCell::HalfHeight });
    tile.setCell(choice.column, choice.row);
}

void Desktop::setOnline(bool online)
{
    m_application.setOnline(online);
}

bool Desktop::developerMode() const
{
    return m_services.developerMode ? m_services.developerMode() : false;
}

void Desktop::emptyDownloadCache()
{
    if (m_services.emptyDownloadCache)
        m_services.emptyDownloadCache();
}

void Desktop::quit()
{
    m_application.onCommand(static_cast<int>(BarCommand::Exit));
}
