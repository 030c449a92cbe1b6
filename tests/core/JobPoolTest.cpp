/*
 * Stress and ordering tests for JobPool, which hands posted jobs to worker threads whose mask
 * includes the job's kind. RecordingJob stores the mask of the thread it was given and counts its
 * runs. Completion lets the test thread wait for a number of finished jobs, and Gate holds a job
 * on its thread until opened. makeStartPool builds the pool of a normal start. The tests check
 * that each job runs once on a thread of its kind, that idle threads wake for new jobs, that a
 * one-thread kind keeps posting order and that take chooses by mask.
 */
#include "core/JobPool.h"
#include "core/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Records how often and on which kind of thread it ran.
class RecordingJob final : public Job
{
public:
    explicit RecordingJob(JobKind kind)
        : m_kind(kind)
    { }

    // The pool passes the taking thread to begin; its mask is kept for the check against
    // maskOf(kind()).
    void begin(WorkerThread& thread) override { m_threadMask = thread.mask(); }
    void run() override
    {
        ++m_runs;
        if (m_onRun)
            m_onRun(*this);
    }
    JobKind kind() const override { return m_kind; }

    JobKind m_kind;
    std::atomic<int> m_runs { 0 };
    // Atomic because a worker thread writes these and the test thread reads them.
    std::atomic<JobMask> m_threadMask { 0 };
    std::function<void(RecordingJob&)> m_onRun;
};

// Counts finished jobs and lets a test wait for a number of them with a generous limit.
class Completion
{
public:
    void done()
    {
        std::lock_guard guard(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }
    bool waitFor(int count, std::chrono::seconds limit = 60s)
    {
        std::unique_lock guard(m_mutex);
        // False once the limit passes, so a stuck pool fails an assertion rather than hanging the
        // test.
        return m_changed.wait_for(guard, limit, [&] { return m_count >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count { 0 };
};

// A gate that holds the jobs that wait on it until opened.
class Gate
{
public:
    void open()
    {
        std::lock_guard guard(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock guard(m_mutex);
        m_changed.wait(guard, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open { false };
};

// The threads of a normal start: 2 of kind 1, then 2, 2, 4, 8, 16, 16, 32, 64, and three
// more script threads.
std::unique_ptr<JobPool> makeStartPool()
{
    // The argument gives the two upgrade-check threads that ThreadCountsFollowTheAddedKinds
    // counts; a pool made with 0 has no threads and its jobs only wait.
    auto pool = std::make_unique<JobPool>(2);
    for (JobKind kind : { JobKind::Background, JobKind::Background, JobKind::Ticker, JobKind::Idle,
             JobKind::FolderWatch, JobKind::FolderWatch, JobKind::Script, JobKind::Download, JobKind::Script,
             JobKind::Script, JobKind::Script })
        pool->addThread(kind);
    return pool;
}

}

TEST(JobPool, ThousandsOfMixedJobsFromSeveralThreadsEachRunOnceOnAThreadOfTheirKind)
{
    auto pool = makeStartPool();
    const JobKind kinds[] = { JobKind::UpgradeCheck, JobKind::Background, JobKind::Ticker, JobKind::Idle,
        JobKind::FolderWatch, JobKind::Script, JobKind::Download };
    constexpr int posters = 4;
    constexpr int perPoster = 1500;
    std::vector<std::unique_ptr<RecordingJob>> jobs;
    Completion completion;
    for (int i = 0; i < posters * perPoster; ++i) {
        // (i * 7 + i / 3) % 7 equals (i / 3) % 7, so kinds come in runs of three through all
        // seven: jobs 0 to 2 UpgradeCheck, 3 to 5 Background, repeating every 21 jobs.
        jobs.push_back(std::make_unique<RecordingJob>(kinds[(i * 7 + i / 3) % 7]));
        jobs.back()->m_onRun = [&](RecordingJob&) { completion.done(); };
    }

    std::vector<std::thread> threads;
    for (int p = 0; p < posters; ++p) {
        threads.emplace_back([&, p] {
            // Poster p posts jobs p, p+4, p+8 and so on, so the four threads interleave across all
            // 6000.
            for (int i = p; i < posters * perPoster; i += posters)
                pool->post(jobs[i].get());
        });
    }
    for (auto& thread : threads)
        thread.join();

    ASSERT_TRUE(completion.waitFor(posters * perPoster)) << "jobs left waiting: " << pool->waitingCount();
    pool.reset();
    for (auto& job : jobs) {
        EXPECT_EQ(job->m_runs, 1);
        EXPECT_EQ(job->m_threadMask, maskOf(job->kind()));
    }
}

TEST(JobPool, AJobPostedToAnIdleThreadIsTakenAtOnceEveryTime)
{
    // Each round posts while the thread is idle or just falling asleep; a lost wake-up leaves a
    // job waiting for ever and the round runs into its limit.
    auto pool = makeStartPool();
    const JobKind kinds[] = { JobKind::Script, JobKind::Download, JobKind::Background, JobKind::Ticker };
    constexpr int rounds = 3000;
    Completion completion;
    std::vector<std::unique_ptr<RecordingJob>> jobs;
    for (int round = 0; round < rounds; ++round) {
        jobs.push_back(std::make_unique<RecordingJob>(kinds[round % 4]));
        jobs.back()->m_onRun = [&](RecordingJob&) { completion.done(); };
    }
    for (int round = 0; round < rounds; ++round) {
        pool->post(jobs[round].get());
        ASSERT_TRUE(completion.waitFor(round + 1, 20s)) << "round " << round;
    }
    pool.reset();
}

TEST(JobPool, JobsOfAKindWithOneThreadRunInPostingOrderAndNoOtherThreadTakesThem)
{
    auto pool = makeStartPool();
    Gate gate;
    RecordingJob blocker(JobKind::Download);
    Completion blocking;
    blocker.m_onRun = [&](RecordingJob&) {
        blocking.done();
        // Holding the single Download thread here leaves the 50 downloads below nothing to do but
        // queue.
        gate.wait();
    };
    pool->post(&blocker);
    ASSERT_TRUE(blocking.waitFor(1));

    std::mutex orderMutex;
    std::vector<int> order;
    Completion completion;
    std::vector<std::unique_ptr<RecordingJob>> jobs;
    for (int i = 0; i < 50; ++i) {
        jobs.push_back(std::make_unique<RecordingJob>(JobKind::Download));
        jobs.back()->m_onRun = [&, i](RecordingJob&) {
            std::lock_guard guard(orderMutex);
            order.push_back(i);
            completion.done();
        };
        pool->post(jobs.back().get());
    }
    // Other kinds keep flowing while the download thread is busy.
    Completion other;
    RecordingJob script(JobKind::Script);
    script.m_onRun = [&](RecordingJob&) { other.done(); };
    pool->post(&script);
    ASSERT_TRUE(other.waitFor(1));
    // The Script job ran while all 50 downloads still wait, so no thread of another kind took one.
    EXPECT_EQ(pool->waitingCount(), 50u);

    gate.open();
    ASSERT_TRUE(completion.waitFor(50));
    pool.reset();
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i)
        expected[i] = i;
    EXPECT_EQ(order, expected);
    for (auto& job : jobs)
        EXPECT_EQ(job->m_threadMask, maskOf(JobKind::Download));
}

TEST(JobPool, TakeAnswersTheFirstWaitingJobSharingABitWithTheMask)
{
    JobPool pool(0); // no threads: posted jobs wait
    RecordingJob first(JobKind::Idle), second(JobKind::Script), third(JobKind::Idle);
    pool.post(&first);
    pool.post(&second);
    pool.post(&third);
    // A null job is not queued, so three wait.
    pool.post(nullptr);
    EXPECT_EQ(pool.waitingCount(), 3u);
    EXPECT_EQ(pool.take(maskOf(JobKind::Download)), nullptr);
    // take returns the earliest waiting job whose kind's bit is in the mask: first for Idle or
    // Script, then third for Idle, then second; Download matches nothing, and the emptied pool
    // answers null to every mask.
    EXPECT_EQ(pool.take(maskOf(JobKind::Idle) | maskOf(JobKind::Script)), &first);
    EXPECT_EQ(pool.take(maskOf(JobKind::Idle)), &third);
    EXPECT_EQ(pool.take(maskOf(JobKind::Script)), &second);
    EXPECT_EQ(pool.take(~0u), nullptr);
}

TEST(JobPool, AJobMayDeleteItselfAtTheEndOfItsRun)
{
    class SelfDeleting final : public Job
    {
    public:
        explicit SelfDeleting(Completion& completion)
            : m_completion(completion)
        { }
        void run() override
        {
            // The reference is copied out before delete this, as m_completion dies with the
            // object; the pool must not touch the job once run returns.
            Completion& completion = m_completion;
            delete this;
            completion.done();
        }
        JobKind kind() const override { return JobKind::Background; }

    private:
        Completion& m_completion;
    };

    auto pool = makeStartPool();
    Completion completion;
    for (int i = 0; i < 100; ++i)
        pool->post(new SelfDeleting(completion));
    EXPECT_TRUE(completion.waitFor(100));
}

TEST(JobPool, ThreadCountsFollowTheAddedKinds)
{
    auto pool = makeStartPool();
    EXPECT_EQ(pool->threadCount(JobKind::UpgradeCheck), 2);
    EXPECT_EQ(pool->threadCount(JobKind::Background), 2);
    EXPECT_EQ(pool->threadCount(JobKind::Ticker), 1);
    EXPECT_EQ(pool->threadCount(JobKind::FolderWatch), 2);
    EXPECT_EQ(pool->threadCount(JobKind::Script), 4);
    EXPECT_EQ(pool->threadCount(JobKind::Download), 1);
}

TEST(JobPoolDeathTest, AnExceptionEscapingAJobEndsTheProcessWithExitCodeSeven)
{
    // The threadsafe style runs the statement in a fresh start of the test binary, as gtest
    // advises when threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    class Throwing final : public Job
    {
    public:
        void run() override { throw std::runtime_error("broken job"); }
        JobKind kind() const override { return JobKind::Background; }
    };
    // The sleep keeps the statement alive while the Background thread runs the job; the process
    // must end with 7 and print the exception's message.
    EXPECT_EXIT(
        {
            JobPool pool(0);
            pool.addThread(JobKind::Background);
            Throwing job;
            pool.post(&job);
            std::this_thread::sleep_for(60s);
        },
        ::testing::ExitedWithCode(7), "broken job");
}
