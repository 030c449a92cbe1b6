/*
 * Builds and wires the run's windows on the user-interface thread. The constructor first makes the
 * toolkit and the tile resources, then fills the desktop's service callbacks with lambdas that
 * reach members built further down. It then creates, in order, the renderer, desktop, actions,
 * menu, tray, relay and tip, and puts the tip and the tray watch on the ticker. collectionReady
 * later hands the collection to the desktop and the actions and adds the alert notifier to the
 * ticker. The destructor takes each ticker client it added off the ticker and clears the hooks it
 * set on the desktop, the skins and the toolkit.
 */
#include "app/DesktopSession.h"

#include "app/Application.h"
#include "app/DesktopCollectionHost.h"
#include "app/DesktopHoverTips.h"
#include "app/TrayRelay.h"
#include "app/TrayWatch.h"
#include "core/Ticker.h"
#include "docs/TeskCollection.h"
#include "net/BrowserList.h"
#include "prefs/Settings.h"
#include "presentation/AlertNotifier.h"
#include "presentation/ApplicationMenu.h"
#include "presentation/MainWindow.h"
#include "presentation/ProgramActions.h"
#include "presentation/SideBar.h"
#include "presentation/Skin.h"
#include "presentation/SkinRegistry.h"
#include "presentation/SkinnedTileRenderer.h"
#include "presentation/TeskTile.h"
#include "presentation/TileResources.h"
#include "presentation/TrayIcon.h"
#include "toolkit/AppFrame.h"
#include "toolkit/WheelRouter.h"
#include "toolkit/qt/DBusDesktopNotifications.h"
#include "toolkit/qt/QtApplication.h"
#include "toolkit/qt/QtToolkit.h"

namespace {

// Wheel turns over any of the program's windows go to the tile under the pointer, unless a
// modal dialog holds the input.
class DesktopWheelRouter final : public WheelRouter
{
public:
    explicit DesktopWheelRouter(Desktop& desktop)
        : m_desktop(desktop)
    { }

    // The component is not used: the desktop gets the screen point, and with each turn it learns
    // whether a modal dialog holds the input.
    void routeWheel(int x, int y, int delta, Component*) override
    {
        m_desktop.routeWheel({ x, y }, delta & 0xffff, QtApplication::modalDialogHoldsInput());
    }

private:
    // The session declares the router after the desktop, so the router is destroyed first and this
    // reference stays valid for its whole life.
    Desktop& m_desktop;
};

}

DesktopSession::DesktopSession(Dispatcher& dispatcher, Application& application, SkinRegistry& skins,
    Point titleBarTopLeft, DesktopServices services, Ticker* ticker, Settings* settings,
    BrowserList& browsers)
    : m_dispatcher(dispatcher)
    , m_browsers(browsers)
    , m_skins(skins)
    , m_ticker(ticker)
    , m_settings(settings)
    , m_toolkit(std::make_unique<QtToolkit>(dispatcher))
    , m_resources(std::make_unique<TileResources>())
{
    // The fonts belong to the shared tile resources, which the session declares before the
    // desktop, so they outlive it.
    services.itemFont = &m_resources->normalFont();
    services.boldItemFont = &m_resources->boldFont();
    // The desktop asks for these only once it runs; the tray exists by then.
    services.showApplicationMenu = [this](Point at) { openMenu(at); };
    // The actions, tray, relay and tips are built only further down, so each callback checks its
    // member; a call made before then gets false or does nothing.
    services.trayAvailable = [this] { return m_actions && m_actions->trayAvailable(); };
    services.animateTray = [this](bool toTray, Rect from) {
        if (m_tray)
            m_tray->frame().animate(toTray ? FrameAnimation::Hide : FrameAnimation::Show, from);
    };
    services.setTrayBusy = [this] {
        if (m_trayRelay)
            m_trayRelay->holdBusy();
    };
    // The tip is hidden before the tray goes away.
    services.removeTrayIcon = [this] {
        if (m_tips)
            m_tips->hideTip();
        if (m_tray)
            m_tray->remove();
    };
    services.openHelp = [this] {
        if (m_actions)
            m_actions->openUrl(ApplicationMenu::helpPageAddress());
    };
    // The current skin is read on each call, so after a skin change the desktop gets the new band
    // height.
    services.bandHeight = [this] { return m_skins.current().bandHeight(SkinSet::Fresh); };
    // This lambda captures the ticker pointer, not the session; without a ticker a wake does
    // nothing.
    services.wakeTicker = [ticker] {
        if (ticker)
            ticker->wake();
    };

    // The renderer is built before the desktop so that it can be set on the desktop right after
    // the desktop is made.
    m_renderer = std::make_unique<SkinnedTileRenderer>(*m_resources, m_skins);
    m_desktop = std::make_unique<Desktop>(*m_toolkit, application, std::move(services));
    m_desktop->setRenderer(m_renderer.get());

    m_actions = std::make_unique<ProgramActions>(application, nullptr, m_browsers);
    // m_desktop already exists here; the bars count as fully visible only once the main window is
    // created and fully visible.
    m_actions->windows().barsFullyVisible = [this] {
        MainWindow& window = m_desktop->mainWindow();
        return window.isCreated() && window.isFullyVisible();
    };
    // The preferences window and the Tesks' setup dialogs are modal while they hold the input.
    m_actions->windows().dialogActive = [] { return QtApplication::modalDialogHoldsInput(); };
    m_menu = std::make_unique<ApplicationMenu>(*m_toolkit, *m_actions);
    m_tray = std::make_unique<TrayIcon>(*m_toolkit, *m_actions, *m_menu);
    // The tray needs the actions and the menu, and the actions need the tray back, so the tray is
    // joined to the actions after both exist.
    m_actions->setTrayIcon(m_tray.get());
    // The skin registry serves as the relay's alert glow.
    m_trayRelay = std::make_unique<TrayRelay>(*m_toolkit, *m_tray, m_skins);
    m_tips = std::make_unique<DesktopHoverTips>(*m_toolkit, m_desktop->monitors(), m_ticker);
    m_desktop->setTips(m_tips.get());

    // The main window is created only after the tips are set on the desktop, at the title bar
    // position from the preferences.
    m_desktop->createMainWindow(titleBarTopLeft);
    application.setWindows(m_desktop.get());
    m_desktop->applyAlwaysOnTop(application.alwaysOnTop());
    m_desktop->applyAlpha(application.alpha());
    m_wheelRouter = std::make_unique<DesktopWheelRouter>(*m_desktop);
    m_toolkit->setWheelRouter(m_wheelRouter.get());
    // The listener is set once the desktop and its tiles exist, since both listener calls walk the
    // desktop's tiles.
    m_skins.setListener(this);

    // TrayWatch takes its first look in its constructor, on this thread; the tips and the watch
    // are driven only when there is a ticker.
    m_trayWatch = std::make_unique<TrayWatch>(*m_toolkit, *m_tray, *m_actions);
    if (m_ticker) {
        m_ticker->add(m_tips.get());
        m_ticker->add(m_trayWatch.get());
    }
}

// Ticker clients come off the ticker before any member is destroyed, so no tick reaches a freed
// object. The notifier exists only after collectionReady.
DesktopSession::~DesktopSession()
{
    if (m_ticker) {
        if (m_notifier)
            m_ticker->remove(m_notifier.get());
        m_ticker->remove(m_trayWatch.get());
        m_ticker->remove(m_tips.get());
    }
    // The desktop, the skins and the toolkit are cleared of pointers to the session's objects
    // before those members are destroyed.
    m_desktop->setTips(nullptr);
    m_skins.setListener(nullptr);
    m_toolkit->setWheelRouter(nullptr);
}

CollectionHost* DesktopSession::makeCollectionHost(Application& application)
{
    // The host reaches the desktop's tiles and the tray relay, so the collection's tray and glow
    // calls get to the user-interface thread.
    return new DesktopCollectionHost(application, &m_dispatcher, m_browsers, *m_desktop, *m_trayRelay);
}

void DesktopSession::collectionReady(TeskCollection& collection)
{
    m_desktop->setCollection(&collection);
    m_actions->setCollection(&collection);
    m_notifications = std::make_unique<DBusDesktopNotifications>();
    // The settings pointer is copied in now, and the flag is read on each call; with no settings,
    // desktop notifications stay on.
    m_notifier = std::make_unique<AlertNotifier>(collection, *m_notifications, *m_toolkit, *m_actions, [settings = m_settings] {
        return !settings || settings->applicationValues().desktopNotify;
    });
    if (m_ticker)
        m_ticker->add(m_notifier.get());
}

void DesktopSession::openMenu(Point at)
{
    MainWindow& window = m_desktop->mainWindow();
    // The menu is owned by the side bar's canvas when the main window is created and has a side
    // bar; otherwise it opens with no owner.
    Component* owner = window.isCreated() && window.sideBar() ? &window.sideBar()->canvas() : nullptr;
    m_menu->open(at, owner);
}

void DesktopSession::skinChanged()
{
    // A skin change affects every tile, so all of them repaint, shown or not.
    for (TeskTile* tile : m_desktop->tiles())
        tile->repaint();
}

void DesktopSession::alertGlowChanged()
{
    // Only an alerting Tesk's band glows.
    for (TeskTile* tile : m_desktop->tiles()) {
        // Hidden tiles and tiles whose Tesk is not alerting are left alone.
        if (tile->isShown() && tile->document().alerting())
            tile->repaint();
    }
}
