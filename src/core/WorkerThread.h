#pragma once

#include "core/Job.h"

#include <atomic>
#include <condition_variable>
#include <thread>

class JobPool;

// One thread of the pool, serving the kinds of its mask. It is created waiting and begins to
// take jobs when started; between jobs it sleeps until the pool wakes it.
class WorkerThread
{
public:
    WorkerThread(JobPool& pool, JobMask mask);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void start();
    // Ends the loop after the current job returns and, unless called from this very thread,
    // waits for that.
    void stop();

    JobMask mask() const { return m_mask; }
    bool hasThread() const { return m_thread.joinable(); }
    bool isStarted() const { return m_started; }
    bool isFinished() const { return m_finished; }
    bool isCurrentThread() const { return std::this_thread::get_id() == m_threadId; }

private:
    friend class JobPool;

    void loop();
    void runJob(Job& job);

    JobPool& m_pool;
    const JobMask m_mask;
    std::atomic<bool> m_started { false };
    std::atomic<bool> m_finished { false };

    // Guarded by the pool's mutex.
    Job* m_currentJob { nullptr };
    bool m_idle { false };
    bool m_stopRequested { false };
    std::condition_variable m_wake;

    std::thread m_thread;
    std::thread::id m_threadId;
};
