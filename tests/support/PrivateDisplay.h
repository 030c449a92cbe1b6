#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The X servers of a test's own desktop: Xvfb on a display number it picks itself (-displayfd,
// no TCP), openbox as window manager and, on request, trayer as the system tray. It leaves this
// process's environment alone; programs it runs get DISPLAY pointing at it. Everything it
// started is stopped when it goes, last started first. Not for use from several threads.
class PrivateDisplay
{
public:
    struct Options
    {
        int width { 1280 };
        int height { 1024 };
    };
    // Where the tray host's panel stands: the screen's top or bottom edge, at the right.
    struct TrayHostOptions
    {
        bool atTop { true };
        int height { 24 };
    };

    PrivateDisplay();
    explicit PrivateDisplay(const Options&);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Whether the display and its window manager are up.
    bool isRunning() const { return m_running; }
    // ":N", empty when the display did not start.
    const std::string& display() const { return m_display; }
    // What went wrong while starting, for the test's message.
    const std::string& failure() const { return m_failure; }

    // Starts the tray host unless one runs, and waits until its window exists.
    bool startTrayHost(const TrayHostOptions&);
    void stopTrayHost();
    bool hasTrayHost() const { return m_trayHost > 0; }

    // Runs a program (an X tool) against this display; its standard output, none when it could
    // not run or failed.
    std::optional<std::string> run(const std::vector<std::string>& arguments) const;
    // Runs the program until its output holds the needle or the limit passes.
    bool waitUntil(const std::vector<std::string>& arguments, const std::string& needle,
        std::chrono::milliseconds limit) const;

private:
    void start(const Options&);
    // Starts a server of the desktop (its output discarded); -1 when it could not start.
    pid_t spawn(const std::vector<std::string>& arguments, int keepOpen = -1);
    void stopAll();

    bool m_running { false };
    std::string m_display;
    std::string m_failure;
    pid_t m_trayHost { -1 };
    std::vector<pid_t> m_children; // in the order started
};
