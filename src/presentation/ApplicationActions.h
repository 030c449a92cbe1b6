#pragma once

#include <string_view>

// What the tray icon and the application menu ask of the program around them: the windows'
// state and commands, the Tesks' alerts and refreshes, the preferences window, links and
// quitting. ProgramActions serves it in the program; tests give a fake. Called on the
// user-interface thread.
class ApplicationActions
{
public:
    virtual ~ApplicationActions() = default;

    virtual bool isMinimised() const = 0;
    virtual void minimise(bool animate) = 0;
    virtual void restore(bool animate) = 0;
    // The main window and the tiles to the front, the main window activated when asked.
    virtual void bringToFront(bool activate) = 0;
    // Whether every corner of the bars shows on the screen (no other window covers them).
    virtual bool barsFullyVisible() = 0;
    // Whether the preferences window or a Tesk's setup dialog holds the input.
    virtual bool dialogActive() = 0;
    // Whether a system tray exists to bring the program back from; without one nothing may
    // hide itself into it.
    virtual bool trayAvailable() = 0;

    virtual bool isOnline() const = 0;
    virtual void setOnline(bool) = 0;
    // Goes on line and lets every Tesk refresh at its next tick.
    virtual void refreshAll() = 0;
    virtual bool anyAlerting() const = 0;
    virtual void clearAlerts() = 0;

    virtual bool preferencesShown() const = 0;
    virtual void showPreferences(bool shown) = 0;

    // Opens the address in the user's browser without waiting for the launch.
    virtual void openUrl(std::string_view address) = 0;
    // The whole program quits.
    virtual void quit() = 0;
};
