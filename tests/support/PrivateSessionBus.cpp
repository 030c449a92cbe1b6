/*
 * Starts a dbus-daemon with a generated session configuration kept in a temporary folder, and
 * learns the daemon's address from a pipe it prints to. The destructor terminates the daemon and
 * reaps it. The address stays empty when the pipe or fork fails, or when no complete line arrives
 * in time.
 */
#include "support/PrivateSessionBus.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string configuration(const std::string& folder)
{
    // The daemon listens on a Unix socket created in the folder, lets any client own any name and
    // send to any destination, and the configuration lists no service directories.
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir="
        + folder
        + "</listen>\n"
          "  <auth>EXTERNAL</auth>\n"
          "  <policy context=\"default\">\n"
          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
          "    <allow eavesdrop=\"true\"/>\n"
          "    <allow own=\"*\"/>\n"
          "  </policy>\n"
          "</busconfig>\n";
}

}

PrivateSessionBus::PrivateSessionBus()
{
    m_folder.write("bus.conf", configuration(m_folder.path()));
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    std::string config = "--config-file=" + m_folder.file("bus.conf");
    std::string printAddress = "--print-address=" + std::to_string(fds[1]);
    m_daemon = ::fork();
    // Runs only in the child. If exec fails, _exit(127) leaves without running the parent's
    // destructors or atexit handlers in the copy.
    if (m_daemon == 0) {
        // The write end stays open across exec for the daemon to print into; its complaints
        // about limits it may not raise stay out of the test's output.
        ::fcntl(fds[1], F_SETFD, 0);
        if (int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0)
            ::dup2(quiet, STDERR_FILENO);
        ::execlp("dbus-daemon", "dbus-daemon", config.c_str(), "--nofork", "--nopidfile", printAddress.c_str(),
            static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (m_daemon < 0) {
        ::close(fds[0]);
        return;
    }
    std::string line;
    pollfd wait { fds[0], POLLIN, 0 };
    // Reads until a newline arrives, until end of file or an error, or until 20 seconds pass with
    // no data.
    while (line.find('\n') == std::string::npos && ::poll(&wait, 1, 20'000) > 0) {
        char buffer[256];
        ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        line.append(buffer, size_t(got));
    }
    ::close(fds[0]);
    // Without a newline the address stays empty, even if part of a line was read.
    if (size_t end = line.find('\n'); end != std::string::npos)
        m_address = line.substr(0, end);
}

PrivateSessionBus::~PrivateSessionBus()
{
    // When pipe or fork failed, m_daemon is -1 and nothing is signalled.
    if (m_daemon > 0) {
        ::kill(m_daemon, SIGTERM);
        int status = 0;
        ::waitpid(m_daemon, &status, 0);
    }
}
