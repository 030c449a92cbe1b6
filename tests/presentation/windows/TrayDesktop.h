#pragma once

#include "support/PrivateDisplay.h"

#include <memory>
#include <string>

class QApplication;

// A desktop of the tests' own for the tray (a PrivateDisplay: Xvfb, openbox, and on request
// trayer as the system tray). Made once for the test program, with the Qt application on that
// display; everything ends when the program's tests end.
class TrayDesktop
{
public:
    static TrayDesktop& instance();

    bool isRunning() const { return m_application != nullptr; }
    // Starts the tray host when none runs; waits until Qt sees a tray.
    bool startTrayHost();
    void stopTrayHost();
    // Runs xdotool with the arguments on the display; whether it succeeded.
    bool xdotool(const std::string& arguments);
    // The width of the tray host's panel: it grows by an icon's width for each icon it holds;
    // -1 when no panel shows.
    int trayPanelWidth();
    const std::string& display() const { return m_display; }

    void start();
    void stop();

private:
    TrayDesktop() = default;

    std::unique_ptr<PrivateDisplay> m_desktop;
    std::string m_display;
    QApplication* m_application { nullptr };
};
