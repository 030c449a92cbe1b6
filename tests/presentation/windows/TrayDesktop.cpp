/*
 * Keeps one private X desktop, with a Qt application on it, for the tray window tests; a Google
 * Test global environment calls start before the first test and stop after the last. start opens a
 * 1280 by 800 PrivateDisplay, points DISPLAY at it, selects Qt's xcb platform and only then builds
 * the QApplication, so that Qt connects to that display. startTrayHost and stopTrayHost launch or
 * end the tray host and then wait until Qt's view of the tray agrees. The polling goes through
 * waitUntil, which keeps Qt's events flowing. xdotool and trayPanelWidth run their commands on the
 * display through the PrivateDisplay.
 */
#include "TrayDesktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSystemTrayIcon>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Checks the condition and, while it fails, processes Qt events for up to 20 ms and sleeps 10 ms,
// so the tray's availability can change during the wait; it gives up once more than limitMs has
// passed.
bool waitUntil(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ::usleep(10'000);
    }
    return true;
}

// Starts the desktop before the first test and ends it after the last.
class TrayDesktopEnvironment final : public testing::Environment
{
public:
    void SetUp() override { TrayDesktop::instance().start(); }
    void TearDown() override { TrayDesktop::instance().stop(); }
};

[[maybe_unused]] testing::Environment* const environment
    = testing::AddGlobalTestEnvironment(new TrayDesktopEnvironment);

}

TrayDesktop& TrayDesktop::instance()
{
    static TrayDesktop desktop;
    return desktop;
}

void TrayDesktop::start()
{
    PrivateDisplay::Options screen;
    screen.width = 1280;
    screen.height = 800;
    m_desktop = std::make_unique<PrivateDisplay>(screen);
    if (!m_desktop->isRunning())
        return;
    m_display = m_desktop->display();
    ::setenv("DISPLAY", m_display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS"); // the X tray, not a desktop's StatusNotifier host
    // These are static because QApplication keeps referring to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "presentation-window-tests";
    static char* argv[] = { name, nullptr };
    m_application = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
}

bool TrayDesktop::startTrayHost()
{
    if (!m_application)
        return false;
    // A host that is already running is reused, and the answer is then simply whether Qt sees a
    // tray.
    if (m_desktop->hasTrayHost())
        return QSystemTrayIcon::isSystemTrayAvailable();
    PrivateDisplay::TrayHostOptions panel;
    panel.atTop = false;
    panel.height = 32;
    // The host owns the tray's selection a moment before it serves docking requests, and its
    // panel must be mapped before an icon can be seen in it.
    if (!m_desktop->startTrayHost(panel)
        || !waitUntil([this] { return QSystemTrayIcon::isSystemTrayAvailable() && trayPanelWidth() > 0; }, 20'000))
        return false;
    // This condition never holds, so the call always spends the full 300 ms processing events
    // after the panel has appeared.
    waitUntil([] { return false; }, 300);
    return true;
}

void TrayDesktop::stopTrayHost()
{
    if (m_desktop)
        m_desktop->stopTrayHost();
    waitUntil([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 10'000);
}

bool TrayDesktop::xdotool(const std::string& arguments)
{
    std::vector<std::string> words { "xdotool" };
    std::istringstream in(arguments);
    for (std::string word; in >> word;)
        words.push_back(word);
    return m_desktop && m_desktop->run(words).has_value();
}

int TrayDesktop::trayPanelWidth()
{
    std::optional<std::string> text;
    if (m_desktop)
        text = m_desktop->run(
            { "xdotool", "search", "--onlyvisible", "--class", "trayer", "getwindowgeometry", "%1" });
    // "  Geometry: 24x32"
    size_t at = text ? text->find("Geometry: ") : std::string::npos;
    // The width is read from the text after "Geometry: ", which is 10 characters; for "24x32",
    // atoi stops at the 'x' and answers 24. No output, or output without that text, gives -1.
    return at == std::string::npos ? -1 : std::atoi(text->c_str() + at + 10);
}

void TrayDesktop::stop()
{
    // The application leaves the display before the display goes.
    delete m_application;
    m_application = nullptr;
    m_desktop.reset();
}
