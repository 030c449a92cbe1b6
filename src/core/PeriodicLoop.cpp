/*
 * Runs one periodic job on its worker thread. begin() records the worker and whether a stop
 * already came; runScheduled() then alternates a pass run without the lock and a wait on
 * m_changed. stop(), wake() and the waiters read and write the shared flags under m_mutex, and
 * each change notifies m_changed.
 */
#include "core/PeriodicLoop.h"

#include "core/Process.h"

#include <algorithm>

void PeriodicLoop::begin()
{
    std::lock_guard guard(m_mutex);
    m_begun = true;
    // A stop() that came before begin() has set m_stopped, so the loop body never runs.
    m_running = !m_stopped;
    m_finished = false;
    m_threadId = std::this_thread::get_id();
}

void PeriodicLoop::run(const std::function<void()>& pass)
{
    runScheduled([&] {
        pass();
        return m_period;
    });
}

void PeriodicLoop::runScheduled(const std::function<std::chrono::milliseconds()>& pass)
{
    std::unique_lock guard(m_mutex);
    while (m_running && !Process::shuttingDown) {
        // Cleared before the lock is dropped, so a wake() that arrives during the pass still cuts
        // the next wait short.
        m_woken = false;
        // The pass runs unlocked so stop() and wake() from other threads never block behind it.
        guard.unlock();
        // A pass answering 0 still waits one period, so the loop cannot spin.
        const std::chrono::milliseconds wait = std::max(pass(), m_period);
        guard.lock();
        const auto waitStart = std::chrono::steady_clock::now();
        // With period 100 and a pass answering 30000, a wake 20 ms into the wait starts the next
        // pass at 100 ms; a wake at 5 s starts it at once.
        m_changed.wait_until(guard, waitStart + wait, [this] { return !m_running || m_woken; });
        // A wake never brings the next pass closer than a period: passes that count ticks keep
        // their pace.
        if (m_running && m_woken)
            m_changed.wait_until(guard, waitStart + m_period, [this] { return !m_running; });
    }
    m_finished = true;
    // Clearing the id makes isLoopThread() false once the loop is over.
    m_threadId = {};
    m_changed.notify_all();
}

void PeriodicLoop::stop(std::optional<std::chrono::milliseconds> limit)
{
    std::unique_lock guard(m_mutex);
    m_running = false;
    m_stopped = true;
    m_changed.notify_all();
    // A pass that calls stop() would wait forever for its own loop, and a loop that never began
    // never sets m_finished.
    if (!m_begun || std::this_thread::get_id() == m_threadId)
        return;
    if (limit)
        m_changed.wait_for(guard, *limit, [this] { return m_finished; });
    else
        m_changed.wait(guard, [this] { return m_finished; });
}

void PeriodicLoop::wake()
{
    std::lock_guard guard(m_mutex);
    m_woken = true;
    m_changed.notify_all();
}

void PeriodicLoop::waitFinished()
{
    std::unique_lock guard(m_mutex);
    // A loop that never began returns at once instead of waiting for ever.
    m_changed.wait(guard, [this] { return !m_begun || m_finished; });
}

bool PeriodicLoop::isRunning() const
{
    std::lock_guard guard(m_mutex);
    return m_running;
}

bool PeriodicLoop::isFinished() const
{
    std::lock_guard guard(m_mutex);
    return m_finished;
}

bool PeriodicLoop::isLoopThread() const
{
    std::lock_guard guard(m_mutex);
    return std::this_thread::get_id() == m_threadId;
}
