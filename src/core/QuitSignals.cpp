/*
 * Turns SIGTERM and SIGINT into a quit on the user-interface thread. The handler writes one byte
 * into a non-blocking pipe, a QSocketNotifier on the read end calls onSignal() from the event
 * loop, and that drains the pipe and asks the Lifecycle to quit. The write end's descriptor is
 * shared with the handler through s_writeFd.
 */
#include "core/QuitSignals.h"

#include "core/Lifecycle.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// -1 while no pipe exists, so a late signal writes nothing.
volatile sig_atomic_t s_writeFd = -1;

void onQuitSignal(int signal)
{
    // write() may change errno, and the interrupted code may be reading it.
    int savedErrno = errno;
    char byte = static_cast<char>(signal);
    if (s_writeFd >= 0) [[maybe_unused]]
        ssize_t ignored = ::write(s_writeFd, &byte, 1);
    errno = savedErrno;
}

}

QuitSignals::QuitSignals(Lifecycle& lifecycle)
    : m_lifecycle(lifecycle)
{
    int fds[2];
    // On failure no notifier is made, so isInstalled() is false and the destructor does nothing.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_read.reset(fds[0]);
    m_write.reset(fds[1]);
    s_writeFd = m_write.get();
    m_notifier = std::make_unique<QSocketNotifier>(m_read.get(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { onSignal(); });

    struct sigaction action
    {
    };
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by the signal are restarted instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    // Handlers go back to the default before the descriptor is withdrawn from the handler.
    s_writeFd = -1;
}

void QuitSignals::onSignal()
{
    char bytes[16];
    // The pipe is non-blocking, so reading stops once it is drained; several signals give one
    // quit.
    while (::read(m_read.get(), bytes, sizeof bytes) > 0) { }
    // A second signal ends the process at once, should the quit sequence hang.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    m_lifecycle.quit(QuitScope::Full);
}
