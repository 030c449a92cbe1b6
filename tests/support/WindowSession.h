#pragma once

#include "support/PrivateDisplay.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A private X display for tests that need real windows (a PrivateDisplay: Xvfb, openbox and,
// when asked, a tray host), made this process's DISPLAY while it lives. Helpers drive the
// pointer and keyboard (xdotool) and read what the X server knows (xprop, xwininfo).
// Everything it started is stopped when it goes. Not for use from several threads.
class WindowSession
{
public:
    struct Options
    {
        int width { 1280 };
        int height { 1024 };
        bool trayHost { false };
    };

    WindowSession();
    explicit WindowSession(const Options&);
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // Whether the display and the window manager (and the tray host) are up.
    bool isRunning() const { return m_running; }
    // ":N"; also put in DISPLAY by the constructor.
    const std::string& display() const { return m_desktop.display(); }
    // What went wrong while starting, for the test's message.
    const std::string& failure() const { return m_desktop.failure(); }

    // Runs a program of the X tools against this display; its standard output, none when it
    // could not run or failed.
    std::optional<std::string> run(const std::vector<std::string>& arguments) const;

    bool movePointer(int x, int y) const;
    // Button 1 is the left, 3 the right one.
    bool pressButton(int button) const;
    bool releaseButton(int button) const;
    bool click(int button) const;
    // Key names as xdotool takes them ("Down", "Return", "Escape", "shift+Tab").
    bool pressKey(const std::string& keys) const;

    // The window's outer rectangle on the screen: x, y, width, height.
    struct Geometry
    {
        int x { 0 };
        int y { 0 };
        int width { 0 };
        int height { 0 };
    };
    std::optional<Geometry> geometry(uint64_t window) const;
    // The managed windows from bottom to top (_NET_CLIENT_LIST_STACKING).
    std::vector<uint64_t> stackingOrder() const;
    // The window that has the input (_NET_ACTIVE_WINDOW), 0 for none.
    uint64_t activeWindow() const;
    // The value of a property as xprop prints it after "NAME... = ", none when not set.
    std::optional<std::string> property(uint64_t window, const std::string& name) const;
    // Whether the window is mapped and viewable now.
    bool isViewable(uint64_t window) const;
    // Waits until the window is mapped and viewable (or the limit passes). A program that shows
    // the window from this thread must keep its event loop running instead (see isViewable).
    bool waitForWindow(uint64_t window, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

private:
    bool waitUntil(const std::vector<std::string>& arguments, const std::string& needle,
        std::chrono::milliseconds limit) const;

    PrivateDisplay m_desktop;
    bool m_running { false };
    std::string m_previousDisplay;
    bool m_hadDisplay { false };
};
