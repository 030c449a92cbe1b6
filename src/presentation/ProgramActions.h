#pragma once

#include "presentation/ApplicationActions.h"

#include <functional>

class ApplicationCommands;
class BrowserList;
class TeskCollection;
class TrayIcon;

// The tray's and the application menu's actions in the program: the Application's window
// state and online state, the collection's alerts and refreshes, the browser list for links
// and the quit sequence. What belongs to windows built elsewhere (the bars' visibility, the
// dialogs, the preferences window) joins through the Windows functions; until one is set its
// query answers false and its command does nothing.
class ProgramActions final : public ApplicationActions
{
public:
    struct Windows
    {
        std::function<bool()> barsFullyVisible;
        std::function<bool()> dialogActive;
        std::function<bool()> preferencesShown;
        std::function<void(bool)> showPreferences;
    };

    // The collection may be none (before it exists, or in a run without Tesks).
    ProgramActions(ApplicationCommands&, TeskCollection*, BrowserList&);

    Windows& windows() { return m_windows; }
    void setCollection(TeskCollection* collection) { m_collection = collection; }
    // The tray icon that tells whether a tray exists; none: no tray.
    void setTrayIcon(TrayIcon* tray) { m_tray = tray; }

    bool isMinimised() const override;
    void minimise(bool animate) override;
    void restore(bool animate) override;
    void bringToFront(bool activate) override;
    bool barsFullyVisible() override;
    bool dialogActive() override;
    bool trayAvailable() override;
    bool isOnline() const override;
    void setOnline(bool) override;
    void refreshAll() override;
    bool anyAlerting() const override;
    void clearAlerts() override;
    bool preferencesShown() const override;
    void showPreferences(bool shown) override;
    void openUrl(std::string_view address) override;
    void quit() override;

private:
    ApplicationCommands& m_application;
    TeskCollection* m_collection;
    BrowserList& m_browsers;
    TrayIcon* m_tray { nullptr };
    Windows m_windows;
};
