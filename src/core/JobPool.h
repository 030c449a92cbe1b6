#pragma once

#include "core/Job.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class WorkerThread;

// The fixed set of worker threads and the jobs waiting for them. Jobs of a kind run in posting
// order on the threads serving that kind. A job posted while a thread of its kind is idle (or
// about to fall asleep) is taken at once: the waiting list and every thread's idle state share
// one mutex, and a thread re-checks the list under it before it sleeps.
class JobPool
{
public:
    // Creates and starts `kindOneThreads` threads of kind 1.
    explicit JobPool(int kindOneThreads);
    // Stops and joins every thread; waits for the jobs they run to return.
    ~JobPool();
    JobPool(const JobPool&) = delete;
    JobPool& operator=(const JobPool&) = delete;

    // Appends a thread serving `kind` and starts it.
    WorkerThread& addThread(JobKind kind);

    // Any thread. A null job is ignored.
    void post(Job* job);

    // The first waiting job (in posting order) whose kind shares a bit with the mask, removed
    // from the list; null when there is none.
    Job* take(JobMask mask);

    int threadCount(JobKind kind) const;
    size_t waitingCount() const;

private:
    friend class WorkerThread;

    Job* takeLocked(JobMask mask);
    // Blocks the calling worker until it has a job or is stopped; null when stopped.
    Job* waitForJob(WorkerThread& thread);

    mutable std::mutex m_mutex;
    std::deque<Job*> m_waiting;
    std::vector<std::unique_ptr<WorkerThread>> m_threads;
};
