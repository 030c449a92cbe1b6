#include "presentation/XSession.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<std::string> environmentWith(const std::string& display)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        if (variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("WAYLAND_DISPLAY=", 0) == 0
            || variable.rfind("QT_QPA_PLATFORM=", 0) == 0)
            continue;
        variables.push_back(variable);
    }
    if (!display.empty())
        variables.push_back("DISPLAY=" + display);
    return variables;
}

pid_t spawn(const std::vector<std::string>& arguments, const std::string& display,
    posix_spawn_file_actions_t* actions = nullptr)
{
    std::vector<std::string> variables = environmentWith(display);
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

void stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

std::vector<std::string> split(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

}

XSession::XSession()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    m_xvfb = spawn(
        { "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp" }, "", &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    pollfd p { fds[0], POLLIN, 0 };
    char c;
    while (::poll(&p, 1, 20'000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (m_xvfb <= 0 || number.empty()) {
        stop(m_xvfb);
        return;
    }
    m_display = ":" + number;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    m_windowManager = spawn({ "openbox" }, m_display, &quiet);
    posix_spawn_file_actions_destroy(&quiet);
    // The window manager has taken over once it answers for the root window.
    for (int i = 0; i < 300; ++i) {
        if (xdotool("getactivewindow").find_first_not_of(" \n") != std::string::npos || i > 50)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

XSession::~XSession()
{
    stop(m_trayHost);
    stop(m_windowManager);
    stop(m_xvfb);
}

std::string XSession::xdotool(const std::string& arguments) const
{
    int fds[2];
    if (m_display.empty() || ::pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = split(arguments);
    args.insert(args.begin(), "xdotool");
    pid_t pid = spawn(args, m_display, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    return output;
}

std::optional<Rect> XSession::geometryOf(const std::string& window) const
{
    std::map<std::string, int> values;
    for (const std::string& line : split(xdotool("getwindowgeometry --shell " + window))) {
        auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    if (!values.count("WIDTH") || values["WIDTH"] <= 1)
        return std::nullopt;
    return Rect::fromSize(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

std::vector<Rect> XSession::visibleWindows(pid_t pid) const
{
    std::optional<Rect> panel = trayPanel();
    std::vector<Rect> result;
    for (const std::string& id :
        split(xdotool("search --onlyvisible --pid " + std::to_string(pid) + " --class nimbrel"))) {
        std::optional<Rect> r = geometryOf(id);
        // The program's icon in the tray host's panel is no window of its own on the desktop.
        if (r
            && !(panel && panel->contains({ r->left, r->top })
                && panel->contains({ r->right - 1, r->bottom - 1 })))
            result.push_back(*r);
    }
    return result;
}

bool XSession::startTrayHost()
{
    if (m_display.empty())
        return false;
    if (m_trayHost <= 0) {
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        m_trayHost = spawn({ "trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                               "--height", "32", "--SetDockType", "true", "--expand", "true" },
            m_display, &quiet);
        posix_spawn_file_actions_destroy(&quiet);
    }
    for (int i = 0; i < 200; ++i) {
        if (trayPanel())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::optional<Rect> XSession::trayPanel() const
{
    if (m_trayHost <= 0)
        return std::nullopt;
    for (const std::string& id : split(xdotool("search --onlyvisible --class trayer"))) {
        if (std::optional<Rect> r = geometryOf(id))
            return r;
    }
    return std::nullopt;
}

bool XSession::waitForWindows(pid_t pid, const std::function<bool(const std::vector<Rect>&)>& condition,
    std::chrono::seconds limit) const
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition(visibleWindows(pid)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void XSession::moveTo(Point p) const
{
    xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
}

void XSession::press(int button) const
{
    xdotool("mousedown " + std::to_string(button));
}

void XSession::release(int button) const
{
    xdotool("mouseup " + std::to_string(button));
}

void XSession::click(Point p, int button) const
{
    moveTo(p);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    xdotool("click " + std::to_string(button));
}

void XSession::drag(Point from, Point to) const
{
    moveTo(from);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    press(1);
    for (int step = 1; step <= 10; ++step) {
        moveTo({ from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10 });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    release(1);
}

void XSession::key(const std::string& name) const
{
    xdotool("key " + name);
}
