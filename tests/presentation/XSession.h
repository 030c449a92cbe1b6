#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/PrivateDisplay.h"
#include "toolkit/Geometry.h"

// A display of the test's own (a PrivateDisplay: Xvfb and openbox, ended with the session) for
// tests that start Nimbrel as a program: they run it with DISPLAY pointing at it; xdotool
// moves the real pointer and reads window geometry.
class XSession
{
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool isRunning() const { return m_desktop.isRunning(); }
    // Starts trayer as the system tray (a panel at the bottom right) and waits until its panel
    // shows; it ends with the session.
    bool startTrayHost();
    // The tray host's panel on the screen, none while it shows none.
    std::optional<Rect> trayPanel() const;
    const std::string& display() const { return m_desktop.display(); }

    // Runs an xdotool command line (arguments split at blanks) and answers its output.
    std::string xdotool(const std::string& arguments) const;
    // The top-level windows of the process that are mapped, with their geometry.
    std::vector<Rect> visibleWindows(pid_t) const;
    // Polls until the condition holds on the process's visible windows.
    bool waitForWindows(pid_t, const std::function<bool(const std::vector<Rect>&)>&,
        std::chrono::seconds limit = std::chrono::seconds(30)) const;

    // Real pointer input.
    void moveTo(Point) const;
    void press(int button) const;
    void release(int button) const;
    void click(Point, int button = 1) const;
    // Presses at from, moves in steps to to, releases.
    void drag(Point from, Point to) const;
    void key(const std::string& name) const;

    // A window's rectangle on the screen by its id as xdotool prints it; none when it is gone
    // (or a pixel wide).
    std::optional<Rect> geometryOf(const std::string& window) const;

private:
    PrivateDisplay m_desktop;
};
