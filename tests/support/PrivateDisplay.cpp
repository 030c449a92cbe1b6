/*
 * Starts and tears down a private X desktop for tests by spawning Xvfb, openbox and, on request,
 * trayer as child processes, each with an environment that points DISPLAY at the private server.
 * start learns the display number through a pipe that Xvfb writes to, then waits until openbox has
 * claimed the screen. spawn records every child so that stopAll can end them newest first. run and
 * waitUntil call X tools against the display and read what they print.
 */
#include "support/PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

// The process environment, which environmentFor copies so that children see the same variables
// apart from the display ones.
extern char** environ;

namespace {

// This process's environment with DISPLAY naming the private display, and nothing that would
// send a Qt program to another display server.
std::vector<std::string> environmentFor(const std::string& display)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        // rfind at position 0 matches only a prefix, so a variable such as MYDISPLAY=x is kept.
        if (variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("WAYLAND_DISPLAY=", 0) == 0
            || variable.rfind("QT_QPA_PLATFORM=", 0) == 0)
            continue;
        variables.push_back(variable);
    }
    // m_display is still empty when Xvfb itself is spawned, so Xvfb starts with no DISPLAY at all.
    if (!display.empty())
        variables.push_back("DISPLAY=" + display);
    return variables;
}

// Builds the null-terminated argv and envp arrays that posix_spawnp takes, as pointers into texts;
// texts must outlive the list and must not be resized while it is in use.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> list;
    for (std::string& text : texts)
        list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

// Sends SIGTERM, then polls every 10 ms for up to 5 seconds; if the process is still there it
// sends SIGKILL and waits for it, so the child is reaped in both cases.
void stopProcess(pid_t pid)
{
    kill(pid, SIGTERM);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}

PrivateDisplay::PrivateDisplay()
    : PrivateDisplay(Options {})
{ }

PrivateDisplay::PrivateDisplay(const Options& options)
{
    start(options);
}

PrivateDisplay::~PrivateDisplay()
{
    stopAll();
}

// In the child, stdout and stderr go to /dev/null, and a given keepOpen descriptor is copied onto
// descriptor 3, the number Xvfb's -displayfd is told to use.
pid_t PrivateDisplay::spawn(const std::vector<std::string>& arguments, int keepOpen)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The servers' chatter stays out of the test output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (keepOpen >= 0)
        posix_spawn_file_actions_adddup2(&actions, keepOpen, 3);
    std::vector<std::string> args = arguments;
    std::vector<std::string> variables = environmentFor(m_display);
    pid_t pid = 0;
    int result = posix_spawnp(
        &pid, args[0].c_str(), &actions, nullptr, pointers(args).data(), pointers(variables).data());
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn is not added to m_children, so stopAll does not signal it.
    if (result != 0)
        return -1;
    m_children.push_back(pid);
    return pid;
}

void PrivateDisplay::start(const Options& options)
{
    // Xvfb writes its display number to descriptor 3 once it accepts connections.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_failure = "no pipe";
        return;
    }
    // Kept above the standard descriptors, so that handing it over as 3 really copies it.
    int writeEnd = fcntl(pipeFds[1], F_DUPFD_CLOEXEC, 10);
    close(pipeFds[1]);
    pipeFds[1] = writeEnd;
    // With the default options this gives 1280x1024x24.
    std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    pid_t server = spawn(
        { "Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset" }, pipeFds[1]);
    // The parent closes its own write end, so read returns end of file if Xvfb dies before
    // printing its number.
    close(pipeFds[1]);
    if (server < 0) {
        close(pipeFds[0]);
        m_failure = "Xvfb could not start (package xvfb)";
        return;
    }
    std::string number;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Reads one byte at a time until a newline, end of file or 30 seconds. Each poll waits at most
    // 200 ms, so the deadline keeps being rechecked. Output "99\n" makes number 99 and the display
    // :99.
    while (std::chrono::steady_clock::now() < end) {
        pollfd fd { pipeFds[0], POLLIN, 0 };
        if (poll(&fd, 1, 200) <= 0)
            continue;
        char c = 0;
        ssize_t n = read(pipeFds[0], &c, 1);
        if (n <= 0 || c == '\n')
            break;
        number += c;
    }
    close(pipeFds[0]);
    // Xvfb is left running here; it is in m_children, so the destructor's stopAll ends it.
    if (number.empty()) {
        m_failure = "Xvfb gave no display number";
        return;
    }
    m_display = ":" + number;

    // Spawned after m_display is set, so openbox gets DISPLAY for the private server.
    if (spawn({ "openbox", "--sm-disable" }) < 0) {
        m_failure = "openbox could not start (package openbox)";
        return;
    }
    // Windows mapped before the window manager has taken the screen may be left unmapped.
    if (!waitUntil({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }, "window id", std::chrono::seconds(30))) {
        m_failure = "openbox did not come up";
        return;
    }
    // m_running is set only after every step succeeds; each early return leaves it false, with
    // m_failure saying why.
    m_running = true;
}

bool PrivateDisplay::startTrayHost(const TrayHostOptions& options)
{
    if (!m_running)
        return false;
    // A running tray host is reused, so a second call starts nothing new.
    if (m_trayHost > 0)
        return true;
    // Now and then trayer makes its panel and never shows it (a race with the window manager
    // on a busy machine); another one, started afresh, does.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_trayHost = spawn({ "trayer", "--edge", options.atTop ? "top" : "bottom", "--align", "right",
            "--widthtype", "request", "--height", std::to_string(options.height), "--SetDockType", "true",
            "--expand", "true" });
        // spawn gives -1 when the program cannot start, and then no further attempt is made.
        if (m_trayHost <= 0) {
            m_failure = "trayer could not start (package trayer)";
            return false;
        }
        // xdotool prints one window id per line, so a newline in its output means at least one
        // visible trayer window exists.
        if (waitUntil({ "xdotool", "search", "--onlyvisible", "--class", "trayer" }, "\n",
                std::chrono::seconds(10)))
            return true;
        // The stuck instance is stopped and removed from m_children before the next attempt.
        stopTrayHost();
    }
    m_failure = "trayer did not show its panel";
    return false;
}

void PrivateDisplay::stopTrayHost()
{
    if (m_trayHost <= 0)
        return;
    stopProcess(m_trayHost);
    // Removed from the list so that stopAll does not signal a pid that has already been reaped.
    std::erase(m_children, m_trayHost);
    m_trayHost = -1;
}

void PrivateDisplay::stopAll()
{
    // Reverse order stops the tray host and openbox before the Xvfb they depend on.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        stopProcess(*it);
    m_children.clear();
    m_trayHost = -1;
    m_running = false;
}

// Only stdout is captured, through a pipe; stderr goes to /dev/null. The parent closes its write
// end right after spawning, so the read loop ends once the child closes its stdout.
std::optional<std::string> PrivateDisplay::run(const std::vector<std::string>& arguments) const
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = arguments;
    std::vector<std::string> variables = environmentFor(m_display);
    pid_t pid = 0;
    int spawned = posix_spawnp(
        &pid, args[0].c_str(), &actions, nullptr, pointers(args).data(), pointers(variables).data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    ssize_t n;
    // Reads again after a signal interrupts them, and stops on end of file or any other error.
    while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A non-zero exit or a death by signal gives no result, even when some text was read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

bool PrivateDisplay::waitUntil(const std::vector<std::string>& arguments, const std::string& needle,
    std::chrono::milliseconds limit) const
{
    // The program is rerun every 30 ms plus its own run time, so the last run may end after the
    // limit.
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        auto out = run(arguments);
        if (out && out->find(needle) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return false;
}
