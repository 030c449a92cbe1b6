#pragma once

#include "core/ApplicationWindows.h"
#include "docs/CollectionSettings.h"
#include "presentation/BarRequests.h"
#include "presentation/TileHost.h"
#include "presentation/TilePlacement.h"
#include "toolkit/MonitorList.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ApplicationCommands;
class Font;
class ImageStore;
class MainWindow;
class TeskCollection;
class TileView;
class Toolkit;

// What the desktop reaches beyond the Application; each may be empty.
struct DesktopServices
{
    // The grid origin moved (screenx, screeny): stored for the next save, marked changed.
    std::function<void(Point)> originChanged;
    // The tray: the application menu at a screen point, whether a tray exists to minimise
    // into, the minimise and restore animation (true: towards the tray) from or to the
    // rectangle, its busy state and its removal at the end.
    std::function<void(Point)> showApplicationMenu;
    std::function<bool()> trayAvailable;
    std::function<void(bool toTray, Rect)> animateTray;
    std::function<void()> setTrayBusy;
    std::function<void()> removeTrayIcon;
    std::function<void()> emptyDownloadCache;
    // The title bar's help button: the vendor's help page in the browser.
    std::function<void()> openHelp;
    // The skin's title band height; 5 without a skin.
    std::function<int()> bandHeight;
    std::function<bool()> developerMode;
    // Something the ticker's clients tick for changed (the on-line state).
    std::function<void()> wakeTicker;
    // The fonts items are measured in: regular and bold.
    const Font* itemFont { nullptr };
    const Font* boldItemFont { nullptr };
    // The decoded pictures the tiles show.
    const ImageStore* images { nullptr };
};

// The program's windows on the desktop: the main window with its bars, and one tile per Tesk.
// It carries out the Application's window operations, the bars' requests and what tiles ask
// of their surroundings, and posts the animation passes the ticker asks for: one pass at a
// time serves the bars and every tile that asked.
//
// Built and used on the user-interface thread, except: createTile (any thread), tick,
// requestPass and setRefreshing (the ticker's thread), and tiles leaving from any thread.
class Desktop final : public ApplicationWindows, public BarRequests, public TileHost
{
public:
    Desktop(Toolkit&, ApplicationCommands&, DesktopServices);
    ~Desktop() override;

    // Builds the bars and puts the title bar's top-left at the point (the grid origin is 13
    // pixels lower), fitted into today's work areas; shows them.
    void createMainWindow(Point titleBarTopLeft);
    MainWindow& mainWindow() { return *m_mainWindow; }
    void setCollection(TeskCollection* collection) { m_collection = collection; }
    void setRenderer(TileRenderer* renderer) { m_renderer = renderer; }
    void setTips(HoverTips* tips) { m_tips = tips; }

    // A tile for the document (from any thread).
    std::unique_ptr<TileView> createTile(TeskDocument&);
    std::vector<TeskTile*> tiles() const;
    // Whether the bars and the tiles are hidden in the tray.
    bool isMinimised() const { return m_minimised; }
    // The wheel at the screen point goes to the shown tile under it (unless a dialog holds
    // the input); answers whether a tile took it.
    bool routeWheel(Point, int delta, bool modalOpen = false);
    // The refresh animation (from the ticker's thread).
    void setRefreshing(bool);

    // ApplicationWindows.
    void minimise(bool animate) override;
    void restore(bool animate) override;
    void bringToFront(bool activate) override;
    void showOnline(bool online) override;
    void applyAlwaysOnTop(bool onTop) override;
    void applyAlpha(uint8_t alpha) override;
    void setTrayBusy() override;
    // Quit phase two: the tray icon goes, and the windows are hidden and destroyed.
    void removeTrayIcon() override;
    void tick(uint32_t now, uint32_t clockMs) override;
    // Every tick while Tesks refresh (the side bar turns); none otherwise.
    uint32_t msUntilNextTick(uint32_t now, uint32_t clockMs) const override;
    // Hides and destroys the windows (the end of the run).
    void destroyWindows();

    // BarRequests.
    void command(BarCommand, int argument) override;
    void moveTilesBy(WindowPosBatch&, int dx, int dy) override;
    void showMenuAt(Point) override;
    void showTip(Point, std::string_view text) override;

    // TileHost.
    Point gridOrigin() const override;
    MonitorList& monitors() override { return m_monitors; }
    const CollectionSettings& collectionSettings() const override;
    int bandHeight() const override;
    TileRenderer* renderer() override { return m_renderer; }
    HoverTips* tips() override { return m_tips; }
    const ImageStore* images() const override { return m_services.images; }
    Point measureTitle(std::string_view title, bool bold) override;
    TeskTile* activeTile() const override { return m_activeTile; }
    void setActiveTile(TeskTile*) override;
    void bringTilesToFront() override;
    void forgetTile(TeskTile&) override;
    void placeTile(TeskTile&, bool isNew) override;
    void setOnline(bool) override;
    bool developerMode() const override;
    bool hasSetup(const TeskDocument&) const override { return false; }
    bool isSetupOpen(const TeskDocument&) const override { return false; }
    void openSetup(TeskDocument&) override { }
    void emptyDownloadCache() override;
    void quit() override;
    void requestPass(TeskTile&, uint32_t clockMs, bool onlyAutoscroll) override;

private:
    Toolkit& m_toolkit;
    ApplicationCommands& m_application;
    DesktopServices m_services;
    MonitorList m_monitors;
    TilePlacement m_placement;
    std::unique_ptr<MainWindow> m_mainWindow;
    TeskCollection* m_collection { nullptr };
    TileRenderer* m_renderer { nullptr };
    HoverTips* m_tips { nullptr };
    TeskTile* m_activeTile { nullptr };
    CollectionSettings m_defaultSettings;
    bool m_minimised { false };
    bool m_alwaysOnTop { false };

    mutable std::mutex m_tilesLock;
    std::vector<TeskTile*> m_tiles;

    std::atomic<bool> m_refreshing { false };
    // Queues the pass unless one is queued.
    void queuePass(uint32_t clockMs);

    // The tiles that asked for the next pass (under m_tilesLock).
    std::vector<TeskTile*> m_passTiles;
    std::atomic<bool> m_passQueued { false };
    std::atomic<uint32_t> m_passClock { 0 };
    std::atomic<bool> m_barsPending { false };
    std::atomic<bool> m_frontQueued { false };
    // Passes that only autoscrolls asked for come this far apart at least: a list moves at most
    // every other tick, and lists in opposite phases then share one pass. Ticker thread only.
    static constexpr uint32_t AutoscrollPassGapMs = 40;
    uint32_t m_lastPassClock { 0 };
    bool m_passWaiting { false };
};
