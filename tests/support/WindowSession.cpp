#include "support/WindowSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

std::vector<char*> argv(const std::vector<std::string>& arguments)
{
    std::vector<char*> list;
    for (const std::string& a : arguments)
        list.push_back(const_cast<char*>(a.c_str()));
    list.push_back(nullptr);
    return list;
}

uint64_t parseWindow(const std::string& text)
{
    return std::strtoull(text.c_str(), nullptr, 0);
}

}

WindowSession::WindowSession()
    : WindowSession(Options {})
{ }

WindowSession::WindowSession(const Options& options)
{
    if (const char* display = std::getenv("DISPLAY")) {
        m_hadDisplay = true;
        m_previousDisplay = display;
    }
    start(options);
}

WindowSession::~WindowSession()
{
    stop();
    if (m_hadDisplay)
        setenv("DISPLAY", m_previousDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

pid_t WindowSession::spawn(const std::vector<std::string>& arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The servers' chatter stays out of the test output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    auto list = argv(arguments);
    int result = posix_spawnp(&pid, list[0], &actions, nullptr, list.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return -1;
    m_children.push_back(pid);
    return pid;
}

void WindowSession::start(const Options& options)
{
    // Xvfb writes its display number to the pipe once it accepts connections.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        m_failure = "no pipe";
        return;
    }
    fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
    std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    pid_t server = spawn({ "Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", screen,
        "-nolisten", "tcp", "-noreset" });
    close(pipeFds[1]);
    if (server < 0) {
        close(pipeFds[0]);
        m_failure = "Xvfb could not start (package xvfb)";
        return;
    }
    std::string number;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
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
    if (number.empty()) {
        m_failure = "Xvfb gave no display number";
        return;
    }
    m_display = ":" + number;
    setenv("DISPLAY", m_display.c_str(), 1);

    if (spawn({ "openbox", "--sm-disable" }) < 0) {
        m_failure = "openbox could not start (package openbox)";
        return;
    }
    if (!waitUntil({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }, "window id", std::chrono::seconds(30))) {
        m_failure = "openbox did not come up";
        return;
    }
    if (options.trayHost) {
        if (spawn({ "trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                "--SetDockType", "true", "--expand", "true" })
            < 0) {
            m_failure = "trayer could not start (package trayer)";
            return;
        }
        // The tray host's window appears once it owns the tray selection.
        auto ownerKnown = [this] {
            auto out = run({ "xdotool", "search", "--classname", "trayer" });
            return out && !out->empty();
        };
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ownerKnown()) {
            if (std::chrono::steady_clock::now() > limit) {
                m_failure = "trayer did not come up";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    m_running = true;
}

void WindowSession::stop()
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        kill(*it, SIGTERM);
        int status = 0;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(*it, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(*it, SIGKILL);
                waitpid(*it, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    m_children.clear();
    m_running = false;
}

std::optional<std::string> WindowSession::run(const std::vector<std::string>& arguments) const
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    auto list = argv(arguments);
    int spawned = posix_spawnp(&pid, list[0], &actions, nullptr, list.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

bool WindowSession::waitUntil(const std::vector<std::string>& arguments, const std::string& needle,
    std::chrono::milliseconds limit) const
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        auto out = run(arguments);
        if (out && out->find(needle) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return false;
}

bool WindowSession::movePointer(int x, int y) const
{
    return run({ "xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y) }).has_value();
}

bool WindowSession::pressButton(int button) const
{
    return run({ "xdotool", "mousedown", std::to_string(button) }).has_value();
}

bool WindowSession::releaseButton(int button) const
{
    return run({ "xdotool", "mouseup", std::to_string(button) }).has_value();
}

bool WindowSession::click(int button) const
{
    return run({ "xdotool", "click", std::to_string(button) }).has_value();
}

bool WindowSession::pressKey(const std::string& keys) const
{
    return run({ "xdotool", "key", keys }).has_value();
}

std::optional<WindowSession::Geometry> WindowSession::geometry(uint64_t window) const
{
    auto out = run({ "xwininfo", "-id", std::to_string(window) });
    if (!out)
        return std::nullopt;
    Geometry g;
    std::istringstream lines(*out);
    std::string line;
    int found = 0;
    auto value = [](const std::string& l) { return std::atoi(l.substr(l.find(':') + 1).c_str()); };
    while (std::getline(lines, line)) {
        if (line.find("Absolute upper-left X:") != std::string::npos)
            g.x = value(line), ++found;
        else if (line.find("Absolute upper-left Y:") != std::string::npos)
            g.y = value(line), ++found;
        else if (line.find("Width:") != std::string::npos)
            g.width = value(line), ++found;
        else if (line.find("Height:") != std::string::npos)
            g.height = value(line), ++found;
    }
    if (found < 4)
        return std::nullopt;
    return g;
}

std::vector<uint64_t> WindowSession::stackingOrder() const
{
    std::vector<uint64_t> windows;
    auto value = property(0, "_NET_CLIENT_LIST_STACKING");
    if (!value)
        return windows;
    std::istringstream items(*value);
    std::string item;
    while (std::getline(items, item, ',')) {
        size_t at = item.find("0x"); // the first item follows "window id # "
        if (at != std::string::npos)
            windows.push_back(parseWindow(item.substr(at)));
    }
    return windows;
}

uint64_t WindowSession::activeWindow() const
{
    auto value = property(0, "_NET_ACTIVE_WINDOW");
    if (!value)
        return 0;
    size_t at = value->find("0x");
    return at == std::string::npos ? 0 : parseWindow(value->substr(at));
}

std::optional<std::string> WindowSession::property(uint64_t window, const std::string& name) const
{
    std::vector<std::string> arguments { "xprop" };
    if (window == 0)
        arguments.push_back("-root");
    else
        arguments.insert(arguments.end(), { "-id", std::to_string(window) });
    arguments.push_back(name);
    auto out = run(arguments);
    if (!out)
        return std::nullopt;
    size_t equals = out->find(" = ");
    if (equals == std::string::npos) {
        // "NAME(TYPE):  ATOM..." for some types, "not found." when absent.
        size_t colon = out->find(':');
        if (out->find("not found") != std::string::npos || colon == std::string::npos)
            return std::nullopt;
        std::string rest = out->substr(colon + 1);
        rest.erase(0, rest.find_first_not_of(' '));
        while (!rest.empty() && (rest.back() == '\n' || rest.back() == ' '))
            rest.pop_back();
        return rest;
    }
    std::string rest = out->substr(equals + 3);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == ' '))
        rest.pop_back();
    return rest;
}

bool WindowSession::waitForWindow(uint64_t window, std::chrono::milliseconds limit) const
{
    return waitUntil({ "xwininfo", "-id", std::to_string(window) }, "IsViewable", limit);
}

bool WindowSession::isViewable(uint64_t window) const
{
    auto out = run({ "xwininfo", "-id", std::to_string(window) });
    return out && out->find("IsViewable") != std::string::npos;
}
