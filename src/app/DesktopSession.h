#pragma once

#include "presentation/Desktop.h"
#include "presentation/SkinRegistryListener.h"

#include <memory>

class AlertNotifier;
class Application;
class ApplicationMenu;
class BrowserList;
class CollectionHost;
class DBusDesktopNotifications;
class DesktopHoverTips;
class Dispatcher;
class ProgramActions;
class QtToolkit;
class Settings;
class SkinRegistry;
class SkinnedTileRenderer;
class TeskCollection;
class Ticker;
class TileResources;
class TrayIcon;
class TrayRelay;
class TrayWatch;
class WheelRouter;

// The windows of one run, built by the start sequence on the user-interface thread: the Qt
// toolkit, the tiles' shared resources and their skinned renderer, the desktop with its bars
// at the stored origin, the routing of the mouse wheel to the tiles, the tray icon (busy
// until the first scan of the Tesk folder ends) with the application menu it shares with the
// bars, the hover tip of the tiles and bars, and, once the collection is open, the desktop
// notifications of Tesks that start alerting. Lives until the process ends.
//
// How the pieces meet: the desktop asks for the menu, the tray, its animation and busy state
// and the skin's band height through its DesktopServices; the collection's tray and glow calls
// come through its host to the TrayRelay, which hands them to the tray and the skins on the
// user-interface thread; the ticker drives the tip's pass, the look for a tray every two
// seconds and the notifier.
class DesktopSession final : public SkinRegistryListener
{
public:
    // titleBarTopLeft: (screenx, screeny - 13) from the preferences, (50, 50) without any.
    // The skins must outlive the session; the ticker may be none (nothing is driven then).
    // settings: the live preferences ("desktopnotify"); may be null. Links open with the
    // browsers, which outlive the session.
    DesktopSession(Dispatcher&, Application&, SkinRegistry&, Point titleBarTopLeft, DesktopServices, Ticker*,
        Settings*, BrowserList&);
    ~DesktopSession() override;

    Desktop& desktop() { return *m_desktop; }
    TrayIcon& tray() { return *m_tray; }
    // The collection's host: the Application's, with the desktop's tiles and the tray.
    CollectionHost* makeCollectionHost(Application&);
    // The collection is open: the menu and the tray reach its Tesks, and alerts notify.
    void collectionReady(TeskCollection&);

    // SkinRegistryListener.
    void skinChanged() override;
    void alertGlowChanged() override;

private:
    void openMenu(Point);

    Dispatcher& m_dispatcher;
    BrowserList& m_browsers;
    SkinRegistry& m_skins;
    Ticker* m_ticker;
    Settings* m_settings;
    std::unique_ptr<QtToolkit> m_toolkit;
    std::unique_ptr<TileResources> m_resources;
    std::unique_ptr<SkinnedTileRenderer> m_renderer;
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<WheelRouter> m_wheelRouter;
    std::unique_ptr<ProgramActions> m_actions;
    std::unique_ptr<ApplicationMenu> m_menu;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<TrayRelay> m_trayRelay;
    std::unique_ptr<TrayWatch> m_trayWatch;
    std::unique_ptr<DesktopHoverTips> m_tips;
    std::unique_ptr<DBusDesktopNotifications> m_notifications;
    std::unique_ptr<AlertNotifier> m_notifier;
};
