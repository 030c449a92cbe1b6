#include "core/WorkerThread.h"

#include "core/JobPool.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>

WorkerThread::WorkerThread(JobPool& pool, JobMask mask)
    : m_pool(pool)
    , m_mask(mask)
{
    try {
        m_thread = std::thread([this] { loop(); });
        m_threadId = m_thread.get_id();
    } catch (const std::system_error&) {
        // Without a thread this kind is served by its other threads, or not at all.
    }
}

WorkerThread::~WorkerThread()
{
    stop();
    if (m_thread.joinable()) {
        if (isCurrentThread())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void WorkerThread::start()
{
    if (!m_thread.joinable())
        return;
    std::lock_guard guard(m_pool.m_mutex);
    if (m_started || m_stopRequested)
        return;
    m_started = true;
    m_wake.notify_one();
}

void WorkerThread::stop()
{
    {
        std::lock_guard guard(m_pool.m_mutex);
        if (m_stopRequested)
            return;
        m_stopRequested = true;
        m_wake.notify_one();
    }
    if (!m_thread.joinable() || isCurrentThread())
        return;
    m_thread.join();
}

void WorkerThread::runJob(Job& job)
{
    // The program's own logic throws nothing; an exception that still escapes a job ends the
    // process with the exit code of an escaped exception rather than an abort.
    try {
        job.begin(*this);
        job.run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Nimbrel: unexpected error in a worker thread: %s\n", error.what());
        std::fflush(nullptr);
        std::_Exit(7);
    } catch (...) {
        std::fputs("Nimbrel: unexpected error in a worker thread\n", stderr);
        std::fflush(nullptr);
        std::_Exit(7);
    }
}

void WorkerThread::loop()
{
    {
        std::unique_lock guard(m_pool.m_mutex);
        m_wake.wait(guard, [this] { return m_started || m_stopRequested; });
    }
    for (;;) {
        Job* job = m_pool.waitForJob(*this);
        if (!job)
            break;
        // The job may delete itself in run(); it is not touched afterwards.
        runJob(*job);
        std::lock_guard guard(m_pool.m_mutex);
        m_currentJob = nullptr;
    }
    m_started = false;
    m_finished = true;
}
