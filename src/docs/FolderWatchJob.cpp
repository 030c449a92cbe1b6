/*
 * Runs a single-folder inotify watch as a pool job that deletes itself when it ends. begin, on the
 * worker, opens the watch. run polls inotify together with a wake eventfd and turns each burst of
 * events into one folderChanged call. The shared Control holds, under its mutex, the flags both
 * threads use: stop raises m_stopped, signals the eventfd and, once begin has run, waits for
 * finish.
 */
#include "docs/FolderWatchJob.h"

#include "core/JobPool.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Events arriving within this time after the first are one burst: copying a file gives a
// create, several writes and a close.
constexpr int SettleMs = 100;

// Reads and discards events until the non-blocking read reports none left; only the fact of a
// change is passed on.
void drain(int fd)
{
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) { }
}

}

// The control is taken before posting, as a posted job may run, end and delete itself at any
// moment.
std::shared_ptr<FolderWatchJob::Control> FolderWatchJob::start(
    std::string folder, FolderWatchListener* listener, JobPool* pool)
{
    if (!pool)
        return nullptr;
    auto* job = new FolderWatchJob(std::move(folder), listener);
    std::shared_ptr<Control> control = job->control();
    pool->post(job);
    return control;
}

FolderWatchJob::FolderWatchJob(std::string folder, FolderWatchListener* listener)
    : m_folder(std::move(folder))
    , m_control(std::make_shared<Control>())
{
    m_control->m_listener = listener;
    m_control->m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

FolderWatchJob::~FolderWatchJob()
{
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void FolderWatchJob::begin(WorkerThread&)
{
    std::lock_guard guard(m_control->m_mutex);
    m_control->m_begun = true;
    // A stop before the worker reached the job, or a failed eventfd, leaves m_running false, so
    // run ends at once.
    if (m_control->m_stopped || m_control->m_wake < 0)
        return;
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0)
        return;
    uint32_t events
        = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE | IN_ONLYDIR;
    m_control->m_running = ::inotify_add_watch(m_inotify, m_folder.c_str(), events) >= 0;
}

void FolderWatchJob::run()
{
    for (;;) {
        {
            std::lock_guard guard(m_control->m_mutex);
            if (!m_control->m_running || m_control->m_stopped)
                break;
        }
        pollfd fds[2] = { { m_inotify, POLLIN, 0 }, { m_control->m_wake, POLLIN, 0 } };
        // The two-second timeout only rechecks the flags; a stop wakes the wait through the
        // eventfd.
        int ready = ::poll(fds, 2, 2000);
        if (ready == 0)
            continue;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Anything on the wake descriptor ends the run, as does an inotify descriptor that woke
        // without readable data.
        if (fds[1].revents)
            break;
        if (!(fds[0].revents & POLLIN))
            break;
        // Let the burst settle, then report it once.
        do
            drain(m_inotify);
        while (::poll(fds, 1, SettleMs) > 0 && (fds[0].revents & POLLIN));
        // The listener is called under the control's lock so that stop() cannot return while
        // a call is under way.
        std::lock_guard guard(m_control->m_mutex);
        // Checked again here, as a stop may arrive while the burst settles.
        if (m_control->m_stopped)
            break;
        if (m_control->m_listener)
            m_control->m_listener->folderChanged();
    }
    // finish wakes a waiting stop first; after delete this only the Control, held by its owners,
    // remains.
    finish();
    delete this;
}

void FolderWatchJob::finish()
{
    std::lock_guard guard(m_control->m_mutex);
    m_control->m_running = false;
    m_control->m_finished = true;
    if (m_control->m_wake >= 0) {
        ::close(m_control->m_wake);
        m_control->m_wake = -1;
    }
    m_control->m_finishedChanged.notify_all();
}

void FolderWatchJob::stop()
{
    m_control->stop();
}

FolderWatchJob::Control::~Control()
{
    if (m_wake >= 0)
        ::close(m_wake);
}

void FolderWatchJob::Control::stop()
{
    std::unique_lock guard(m_mutex);
    m_listener = nullptr;
    m_stopped = true;
    if (m_wake >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(m_wake, &one, sizeof one);
    }
    // Before begin, the job will find m_stopped there and end on its own, so there is nothing to
    // wait for.
    if (m_begun)
        m_finishedChanged.wait(guard, [this] { return m_finished; });
}

bool FolderWatchJob::Control::isWatching() const
{
    std::lock_guard guard(m_mutex);
    return m_running && !m_stopped;
}
