/*
 * Keeps the worker threads and the queue of posted jobs under one mutex. post queues a job and
 * wakes one idle thread whose mask matches its kind. Each worker loops in waitForJob, taking the
 * first matching job or sleeping until it is woken or stopped.
 */
#include "core/JobPool.h"

#include "core/WorkerThread.h"

JobPool::JobPool(int kindOneThreads)
{
    for (int i = 0; i < kindOneThreads; ++i)
        addThread(JobKind::UpgradeCheck);
}

JobPool::~JobPool()
{
    for (auto& thread : m_threads)
        thread->stop();
}

WorkerThread& JobPool::addThread(JobKind kind)
{
    auto thread = std::make_unique<WorkerThread>(*this, maskOf(kind));
    // The reference is taken before the move. The thread starts only after it is in m_threads, so
    // post can find and wake it.
    WorkerThread& added = *thread;
    {
        std::lock_guard guard(m_mutex);
        m_threads.push_back(std::move(thread));
    }
    added.start();
    return added;
}

void JobPool::post(Job* job)
{
    if (!job)
        return;
    std::lock_guard guard(m_mutex);
    m_waiting.push_back(job);
    // Wake one idle thread of the job's kind. A busy thread of that kind takes the job when it
    // comes back, before it could fall asleep, so no wake-up is lost.
    JobMask kind = maskOf(job->kind());
    for (auto& thread : m_threads) {
        // Clearing m_idle here both satisfies the woken thread's wait predicate and keeps a second
        // post from choosing the same thread.
        if (thread->m_idle && (thread->m_mask & kind)) {
            thread->m_idle = false;
            thread->m_wake.notify_one();
            break;
        }
    }
}

Job* JobPool::take(JobMask mask)
{
    std::lock_guard guard(m_mutex);
    return takeLocked(mask);
}

Job* JobPool::takeLocked(JobMask mask)
{
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        // A thread with mask 2 takes only Background jobs. Older matching jobs come first, so
        // order holds within each kind.
        if (maskOf((*it)->kind()) & mask) {
            Job* job = *it;
            m_waiting.erase(it);
            return job;
        }
    }
    return nullptr;
}

Job* JobPool::waitForJob(WorkerThread& thread)
{
    std::unique_lock guard(m_mutex);
    for (;;) {
        if (thread.m_stopRequested)
            return nullptr;
        if (Job* job = takeLocked(thread.m_mask)) {
            thread.m_currentJob = job;
            thread.m_idle = false;
            return job;
        }
        thread.m_idle = true;
        thread.m_wake.wait(guard, [&] { return !thread.m_idle || thread.m_stopRequested; });
        // The thread goes back and re-checks the list, because a busy thread of the same kind may
        // already have taken the job.
        thread.m_idle = false;
    }
}

int JobPool::threadCount(JobKind kind) const
{
    std::lock_guard guard(m_mutex);
    int count = 0;
    for (auto& thread : m_threads) {
        if (thread->m_mask & maskOf(kind))
            ++count;
    }
    return count;
}

size_t JobPool::waitingCount() const
{
    std::lock_guard guard(m_mutex);
    return m_waiting.size();
}
