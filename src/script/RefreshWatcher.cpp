/*
 * Watches Refresh jobs with a thread owned by each watcher. watch reads the shared limit and
 * queues a deadline. A thread started on the first watch stops whichever job passes its deadline
 * first. The destructor ends that thread and joins it, and unwatch waits out a stop of the same
 * job before dropping its entries.
 */
#include "script/RefreshWatcher.h"

#include <algorithm>
#include <string>

#include "docs/TeskDocument.h"
#include "script/RefreshTimeLimit.h"
#include "script/ScriptContext.h"
#include "script/ScriptDiagnostics.h"
#include "script/ScriptJob.h"

RefreshWatcher::RefreshWatcher(const RefreshTimeLimit& limit)
    : m_limit(limit)
{ }

RefreshWatcher::~RefreshWatcher()
{
    {
        std::lock_guard guard(m_mutex);
        // Set under the mutex, so the thread cannot miss the notify between checking m_ending and
        // starting to wait.
        m_ending = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void RefreshWatcher::watch(ScriptJob& job, ScriptJobListener* listener)
{
    // The limit is read at each watch, so a changed setting applies only to jobs watched
    // afterwards; 0 watches nothing.
    const uint32_t seconds = m_limit.seconds();
    if (!seconds)
        return;
    std::lock_guard guard(m_mutex);
    m_entries.push_back({ &job, listener, Clock::now() + std::chrono::seconds(seconds), seconds });
    // Started once, on the first watch with a non-zero limit; the destructor joins it.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_changed.notify_all();
}

void RefreshWatcher::unwatch(ScriptJob& job)
{
    std::unique_lock lock(m_mutex);
    // A stop in progress still uses the job.
    m_changed.wait(lock, [&] { return m_stopping != &job; });
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.job == &job; });
}

void RefreshWatcher::run()
{
    std::unique_lock lock(m_mutex);
    // Checked on each pass; a stop already under way finishes before the loop ends.
    while (!m_ending) {
        if (m_entries.empty()) {
            m_changed.wait(lock);
            continue;
        }
        auto due = std::min_element(m_entries.begin(), m_entries.end(),
            [](const Entry& a, const Entry& b) { return a.deadline < b.deadline; });
        // A copy: the entries may move while the lock is released in the wait.
        const Clock::time_point deadline = due->deadline;
        if (Clock::now() < deadline) {
            m_changed.wait_until(lock, deadline);
            continue;
        }
        // Erased before unlocking, so the stop runs without the lock and cannot be stopped twice.
        Entry entry = *due;
        m_entries.erase(due);
        m_stopping = entry.job;
        lock.unlock();
        stop(*entry.job, entry.listener, entry.seconds);
        lock.lock();
        m_stopping = nullptr;
        m_changed.notify_all();
    }
}

void RefreshWatcher::stop(ScriptJob& job, ScriptJobListener* listener, uint32_t seconds)
{
    ScriptContext* context = job.context();
    // A job without a context is dropped without a stop or a message; otherwise the message names
    // the limit, for example "...scripttimeout of 120 seconds".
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
