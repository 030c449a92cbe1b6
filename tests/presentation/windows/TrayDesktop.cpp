#include "TrayDesktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSystemTrayIcon>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

pid_t spawn(const std::vector<std::string>& arguments, int keepOpen = -1)
{
    pid_t child = ::fork();
    if (child != 0)
        return child;
    if (keepOpen >= 0)
        ::fcntl(keepOpen, F_SETFD, 0);
    int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

void end(pid_t& child)
{
    if (child <= 0)
        return;
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    child = -1;
}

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

// Waits until a window manager has taken the screen (owns the WM_S0 selection): windows mapped
// before then may be left unmapped while it starts.
bool waitForWindowManager(const std::string& display, int limitMs)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_intern_atom_reply_t* atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 5, "WM_S0"), nullptr);
    bool owned = false;
    for (int waited = 0; atom && !owned && waited < limitMs; waited += 20) {
        xcb_get_selection_owner_reply_t* owner
            = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        if (!owned)
            ::usleep(20'000);
    }
    std::free(atom);
    xcb_disconnect(connection);
    return owned;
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
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    m_server = spawn({ "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten",
                         "tcp" },
        fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd wait { fds[0], POLLIN, 0 };
    while (number.find('\n') == std::string::npos && ::poll(&wait, 1, 30'000) > 0) {
        char buffer[32];
        ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, size_t(got));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos)
        return;
    m_display = ":" + number.substr(0, number.find('\n'));
    ::setenv("DISPLAY", m_display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS"); // the X tray, not a desktop's StatusNotifier host
    m_windowManager = spawn({ "openbox", "--sm-disable" });
    if (!waitForWindowManager(m_display, 20'000))
        return;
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
    if (m_trayHost > 0)
        return QSystemTrayIcon::isSystemTrayAvailable();
    m_trayHost = spawn({ "trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "32",
        "--SetDockType", "true", "--expand", "true" });
    // The host owns the tray's selection a moment before it serves docking requests, and its
    // panel must be mapped before an icon can be seen in it.
    if (!waitUntil([this] { return QSystemTrayIcon::isSystemTrayAvailable() && trayPanelWidth() > 0; }, 20'000))
        return false;
    waitUntil([] { return false; }, 300);
    return true;
}

void TrayDesktop::stopTrayHost()
{
    end(m_trayHost);
    waitUntil([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 10'000);
}

bool TrayDesktop::xdotool(const std::string& arguments)
{
    std::string command = "DISPLAY=" + m_display + " xdotool " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

int TrayDesktop::trayPanelWidth()
{
    std::string command
        = "DISPLAY=" + m_display + " xdotool search --onlyvisible --class trayer getwindowgeometry %1 2>/dev/null";
    FILE* output = ::popen(command.c_str(), "r");
    if (!output)
        return -1;
    std::string text;
    char buffer[256];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, output))
        text.append(buffer, got);
    ::pclose(output);
    // "  Geometry: 24x32"
    size_t at = text.find("Geometry: ");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 10);
}

void TrayDesktop::stop()
{
    // The application leaves the display before the display goes.
    delete m_application;
    m_application = nullptr;
    end(m_trayHost);
    end(m_windowManager);
    end(m_server);
}
