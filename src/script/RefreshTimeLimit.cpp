/*
 * Enforces the refresh time limit with one watcher thread for the whole process. watch queues a
 * deadline taken from the current limit, the thread sleeps until the earliest deadline and then
 * stops that job, and unwatch drops the job's entries. One mutex guards the entries and
 * m_stopping. The condition variable wakes the thread when entries change and wakes unwatch when a
 * stop ends. A job has to be unwatched before it goes away, since a queued entry still points at
 * it.
 */
#include "script/RefreshTimeLimit.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "docs/TeskDocument.h"
#include "script/ScriptContext.h"
#include "script/ScriptDiagnostics.h"
#include "script/ScriptJob.h"

namespace {

using Clock = std::chrono::steady_clock;

// One thread for every watched job, started on first use and never ended: the process ends
// with _Exit, and a static owner's destructor would meet a running thread.
class RefreshWatcher
{
public:
    static RefreshWatcher& instance()
    {
        // Allocated once and never deleted, so no destructor runs at exit; initialising a
        // function-local static is thread-safe.
        static RefreshWatcher* watcher = new RefreshWatcher;
        return *watcher;
    }

    void watch(ScriptJob& job, ScriptJobListener* listener, uint32_t seconds)
    {
        std::lock_guard guard(m_mutex);
        // The deadline is fixed here: with a limit of 120, a job watched at time t is stopped at t
        // plus 120 seconds even if the setting changes later. The seconds are kept for the
        // message.
        m_entries.push_back({ &job, listener, Clock::now() + std::chrono::seconds(seconds), seconds });
        // The thread is started under the mutex, on the first watch only.
        if (!m_started) {
            m_started = true;
            std::thread([this] { run(); }).detach();
        }
        // Wakes the thread, so a deadline earlier than the one it is sleeping toward takes effect.
        m_changed.notify_all();
    }

    void unwatch(ScriptJob& job)
    {
        std::unique_lock lock(m_mutex);
        // A stop in progress still uses the job.
        m_changed.wait(lock, [&] { return m_stopping != &job; });
        std::erase_if(m_entries, [&](const Entry& entry) { return entry.job == &job; });
    }

private:
    struct Entry
    {
        ScriptJob* job;
        ScriptJobListener* listener;
        Clock::time_point deadline;
        uint32_t seconds;
    };

    RefreshWatcher() = default;

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // Waits until a watch adds an entry; any wake goes back through the checks.
            if (m_entries.empty()) {
                m_changed.wait(lock);
                continue;
            }
            // The entries are unsorted, so each pass scans for the earliest deadline.
            auto due = std::min_element(m_entries.begin(), m_entries.end(),
                [](const Entry& a, const Entry& b) { return a.deadline < b.deadline; });
            if (Clock::now() < due->deadline) {
                // Wakes at the deadline or on any change, then starts the pass again from the top.
                m_changed.wait_until(lock, due->deadline);
                continue;
            }
            // Copied and erased before unlocking, so the stop runs without the lock, and a new
            // watch of the same job makes a new entry.
            Entry entry = *due;
            m_entries.erase(due);
            // Lets unwatch of this job wait until the stop below has finished with it.
            m_stopping = entry.job;
            lock.unlock();
            stop(*entry.job, entry.listener, entry.seconds);
            lock.lock();
            m_stopping = nullptr;
            m_changed.notify_all();
        }
    }

    // A job without a context is dropped without a stop or a message; otherwise the message reads,
    // for example, "...scripttimeout of 120 seconds".
    static void stop(ScriptJob& job, ScriptJobListener* listener, uint32_t seconds)
    {
        ScriptContext* context = job.context();
        if (!context)
            return;
        // The Tesk's own "Stop Refresh" when the job belongs to a document; else the job alone.
        if (auto* document = dynamic_cast<TeskDocument*>(listener))
            document->cancelRefresh();
        else
            job.cancel();
        if (ScriptDiagnostics* diagnostics = context->services().diagnostics)
            diagnostics->scriptFailed(*context,
                "stopped: the Refresh job ran longer than the scripttimeout of " + std::to_string(seconds)
                    + " seconds",
                0, 0);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
    ScriptJob* m_stopping { nullptr };
    bool m_started { false };
};

}

// A limit of 0 watches nothing.
void RefreshTimeLimit::watch(ScriptJob& job, ScriptJobListener* listener)
{
    if (uint32_t limit = seconds())
        RefreshWatcher::instance().watch(job, listener, limit);
}

void RefreshTimeLimit::unwatch(ScriptJob& job)
{
    RefreshWatcher::instance().unwatch(job);
}
