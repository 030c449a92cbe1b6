/*
 * Tests ScriptJob as run by JobPool script workers: results reaching a RecordingListener, the
 * evaluating flag and start time, the context's running count, detaching, cancelling, shutdown,
 * and a limit on how many scripts evaluate at once. Each test builds its own pool through
 * scriptPool, creates jobs with new, posts them, and waits on the listener with waitFor. After the
 * listener has been told, the context's running count falls back to zero, which several tests wait
 * for with eventually. TeskQueue keeps at most one job per Tesk in the pool and posts the next one
 * from its listener callback, which is how the fifty-Tesk test keeps each Tesk's scripts in order.
 */
#include "ScriptTestSupport.h"

#include "core/JobPool.h"
#include "core/LockedList.h"
#include "core/Process.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A pool with the given number of script workers, as scriptthreads makes it.
std::unique_ptr<JobPool> scriptPool(int threads)
{
    auto pool = std::make_unique<JobPool>(0);
    // One JobKind::Script worker is added per count; with a count of 1 the jobs run one at a time
    // in posting order, which several tests below rely on.
    for (int i = 0; i < threads; ++i)
        pool->addThread(JobKind::Script);
    return pool;
}

// One parameter set: a Load script, the kind its load must yield, and the kind and value each of
// the two following refreshes must yield.
struct JobCase
{
    const char* name;
    const char* load;
    ScriptValueKind loadKind;
    ScriptValueKind refreshKind;
    // Compared through value(), so a Boolean true is 1, false is 0, and kinds without a number use
    // 0.
    int32_t refreshValue;
};

// Lets gtest name a failing case by its name field instead of printing the struct's bytes.
void PrintTo(const JobCase& job, std::ostream* out)
{
    *out << job.name;
}

class JobResult : public ::testing::TestWithParam<JobCase>
{
};

TEST_P(JobResult, ReachesTheListener)
{
    const JobCase& expected = GetParam();
    // One worker runs the three jobs in posting order, so reports[0] is the load and the next two
    // are the refreshes.
    auto pool = scriptPool(1);
    TestContext tesk;
    RecordingListener listener;
    pool->post(new ScriptJob(&listener, &tesk.context(), expected.load, ScriptJobType::Load));
    pool->post(new ScriptJob(&listener, &tesk.context(), ScriptJob::refreshText, ScriptJobType::Refresh));
    pool->post(new ScriptJob(&listener, &tesk.context(), ScriptJob::refreshText, ScriptJobType::Refresh));
    // Waits for three reports in all; if fewer arrive, the indexing below would read past the
    // list, so the test stops here.
    ASSERT_TRUE(listener.waitFor(3));
    auto reports = listener.reports();
    EXPECT_EQ(reports[0].type, ScriptJobType::Load);
    EXPECT_EQ(reports[0].value.kind(), expected.loadKind);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(reports[i].type, ScriptJobType::Refresh);
        EXPECT_EQ(reports[i].value.kind(), expected.refreshKind);
        EXPECT_EQ(reports[i].value.value(), expected.refreshValue);
    }
}

// For example, SyntaxError lacks its closing brace, so the load yields None and no onRefresh
// exists for the refreshes, which also yield None; LoadEndsWithAValue ends with 'loaded', giving
// Text, and each refresh returns 3 as Integer; ReturnsAFraction gives None because 1.5 is not an
// integer.
INSTANTIATE_TEST_SUITE_P(Scripts, JobResult,
    ::testing::Values(JobCase { "SyntaxError", "function onRefresh () { return true; ", ScriptValueKind::None,
                          ScriptValueKind::None, 0 },
        JobCase { "ReturnsTrue", "function onRefresh () { return true; }", ScriptValueKind::Undefined,
            ScriptValueKind::Boolean, 1 },
        JobCase { "ReturnsFalse", "function onRefresh () { return false; }", ScriptValueKind::Undefined,
            ScriptValueKind::Boolean, 0 },
        JobCase { "ReturnsNothing", "function onRefresh () { }", ScriptValueKind::Undefined,
            ScriptValueKind::Undefined, 0 },
        JobCase { "ReturnsAFraction", "function onRefresh () { return 1.5; }", ScriptValueKind::Undefined,
            ScriptValueKind::None, 0 },
        JobCase { "Throws", "function onRefresh () { throw new Error ('no'); }", ScriptValueKind::Undefined,
            ScriptValueKind::None, 0 },
        JobCase { "LoadEndsWithAValue", "function onRefresh () { return 3; } 'loaded'", ScriptValueKind::Text,
            ScriptValueKind::Integer, 3 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptJob, RecordsWhenItEvaluates)
{
    auto pool = scriptPool(1);
    TestContext tesk;
    RecordingListener listener;
    ScriptJob* job = new ScriptJob(&listener, &tesk.context(), "probe ()", ScriptJobType::Load);
    bool evaluatingInside = false;
    uint32_t startInside = 0;
    // probe runs on the worker while the job evaluates, so it reads the job's state from inside
    // the evaluation rather than from the test thread.
    tesk.global().functions["probe"] = [&](ScriptCall&) {
        evaluatingInside = job->isEvaluating();
        startInside = job->startTime();
        return true;
    };
    // Before it is posted the job reports no evaluation and a start time of 0.
    EXPECT_FALSE(job->isEvaluating());
    EXPECT_EQ(job->startTime(), 0u);
    EXPECT_EQ(job->kind(), JobKind::Script);
    // startTime is compared in whole seconds from std::time, so the value seen inside must fall
    // between the clock before posting and after the report.
    auto before = static_cast<uint32_t>(std::time(nullptr));
    pool->post(job);
    ASSERT_TRUE(listener.waitFor(1));
    EXPECT_TRUE(evaluatingInside);
    EXPECT_GE(startInside, before);
    EXPECT_LE(startInside, static_cast<uint32_t>(std::time(nullptr)));
    // The job counts itself out after its listener was told.
    EXPECT_TRUE(eventually([&] { return tesk.context().running() == 0; }));
}

TEST(ScriptJob, CountsItselfAsRunningWhileTheListenerIsTold)
{
    auto pool = scriptPool(1);
    TestContext tesk;
    RecordingListener listener;
    int runningInListener = -1;
    // The callback reads the running count from inside the listener call, when the job must still
    // count itself, so the expected value is 1 and not 0.
    listener.onDone
        = [&](ScriptJob& job, const ScriptValue&) { runningInListener = job.context()->running(); };
    pool->post(new ScriptJob(&listener, &tesk.context(), "1", ScriptJobType::Load));
    ASSERT_TRUE(listener.waitFor(1));
    EXPECT_EQ(runningInListener, 1);
    EXPECT_TRUE(eventually([&] { return tesk.context().running() == 0; }));
}

TEST(ScriptJob, ADetachedJobDoesNothing)
{
    auto pool = scriptPool(1);
    TestContext tesk;
    RecordingListener listener;
    int calls = 0;
    // Each call returns the new count, so a report value of 1 shows that only one of the two
    // posted jobs reached count.
    tesk.global().functions["count"] = [&](ScriptCall& call) {
        call.setResult(ScriptValue::integer(++calls));
        return true;
    };
    auto* detached = new ScriptJob(&listener, &tesk.context(), "count ()", ScriptJobType::Refresh);
    EXPECT_FALSE(detached->detach()) << "it has not started";
    // Detaching before the start also clears the job's context.
    EXPECT_EQ(detached->context(), nullptr);
    pool->post(detached);
    pool->post(new ScriptJob(&listener, &tesk.context(), "count ()", ScriptJobType::Refresh));
    // One worker takes the jobs in posting order: the detached one has run when the other reports.
    ASSERT_TRUE(listener.waitFor(1));
    // Only the second job reports; the detached one neither evaluates nor tells the listener.
    ASSERT_EQ(listener.reports().size(), 1u);
    EXPECT_EQ(listener.reports()[0].value.value(), 1);
    EXPECT_EQ(calls, 1);
}

TEST(ScriptJob, AJobDetachedAfterItStartedRunsToItsEndAndTellsItsListener)
{
    auto pool = scriptPool(1);
    TestContext tesk;
    RecordingListener listener;
    std::atomic<bool> inside { false };
    std::atomic<bool> release { false };
    tesk.global().functions["hold"] = [&](ScriptCall& call) {
        inside = true;
        // Keeps the script inside the host call until the test has detached the job, so detach
        // happens while the job is running.
        while (!release)
            std::this_thread::sleep_for(1ms);
        call.setResult(ScriptValue::integer(7));
        return true;
    };
    auto* job = new ScriptJob(&listener, &tesk.context(), "hold ()", ScriptJobType::Refresh);
    pool->post(job);
    ASSERT_TRUE(eventually([&] { return inside.load(); }));
    // Started: the job stays alive until it has told its listener, so it may still be asked.
    EXPECT_TRUE(job->detach());
    EXPECT_TRUE(job->isEvaluating());
    // Released only after detach, so the 7 checked below comes from a job that was already
    // detached when its script ended.
    release = true;
    ASSERT_TRUE(listener.waitFor(1));
    EXPECT_EQ(listener.reports()[0].value.value(), 7);
    EXPECT_TRUE(eventually([&] { return tesk.context().running() == 0; }));
}

TEST(ScriptJob, ACancelledJobThatHasNotStartedReportsNoneWithoutEvaluating)
{
    auto pool = scriptPool(1);
    TestContext tesk;
    RecordingListener listener;
    int calls = 0;
    tesk.global().functions["count"] = [&](ScriptCall&) {
        ++calls;
        return true;
    };
    auto* job = new ScriptJob(&listener, &tesk.context(), "count (); true", ScriptJobType::Refresh);
    // Cancelled before it is posted: the worker must report None without ever calling count.
    job->cancel();
    pool->post(job);
    ASSERT_TRUE(listener.waitFor(1));
    EXPECT_EQ(listener.reports()[0].value.kind(), ScriptValueKind::None);
    EXPECT_EQ(calls, 0);
}

TEST(ScriptJob, CancellingARunningJobStopsItsScript)
{
    auto pool = scriptPool(1);
    TestContext tesk;
    RecordingListener listener;
    std::atomic<bool> looping { false };
    tesk.global().functions["started"] = [&](ScriptCall&) {
        looping = true;
        return true;
    };
    auto* job
        = new ScriptJob(&listener, &tesk.context(), "started (); while (true) {}", ScriptJobType::Refresh);
    pool->post(job);
    ASSERT_TRUE(eventually([&] { return looping.load(); }));
    job->cancel();
    ASSERT_TRUE(listener.waitFor(1));
    EXPECT_EQ(listener.reports()[0].value.kind(), ScriptValueKind::None);
}

TEST(ScriptJob, WhileShuttingDownReportsNoneWithoutEvaluating)
{
    auto pool = scriptPool(1);
    TestContext tesk;
    RecordingListener listener;
    bool evaluated = false;
    tesk.global().functions["touch"] = [&](ScriptCall&) {
        evaluated = true;
        return true;
    };
    // Process::shuttingDown is process-wide; it is reset before the ASSERT so a failed check does
    // not leave it set for later tests.
    Process::shuttingDown = true;
    pool->post(new ScriptJob(&listener, &tesk.context(), "touch (); true", ScriptJobType::Refresh));
    bool reported = listener.waitFor(1);
    Process::shuttingDown = false;
    ASSERT_TRUE(reported);
    EXPECT_EQ(listener.reports()[0].value.kind(), ScriptValueKind::None);
    EXPECT_FALSE(evaluated);
}

TEST(ScriptJob, WhileShuttingDownItCountsItselfAsRunningWhileTheListenerIsTold)
{
    // A document being destroyed closes its context, which waits only for jobs counted in: a
    // job that told the document uncounted could reach it after it was gone.
    auto pool = scriptPool(1);
    TestContext tesk;
    RecordingListener listener;
    int runningInListener = -1;
    // Same check as CountsItselfAsRunningWhileTheListenerIsTold, but on the path that skips
    // evaluation.
    listener.onDone
        = [&](ScriptJob& job, const ScriptValue&) { runningInListener = job.context()->running(); };
    Process::shuttingDown = true;
    pool->post(new ScriptJob(&listener, &tesk.context(), "true", ScriptJobType::Refresh));
    bool reported = listener.waitFor(1);
    // Reset before the assertion for the same reason as in the previous test.
    Process::shuttingDown = false;
    ASSERT_TRUE(reported);
    EXPECT_EQ(runningInListener, 1);
    EXPECT_TRUE(eventually([&] { return tesk.context().running() == 0; }));
}

// One Tesk's queue as the document keeps it: only the head job is in the pool; when it is done
// the next one is posted.
class TeskQueue : public ScriptJobListener
{
public:
    // done is called with this queue's index and the finished job's type after each job ends.
    TeskQueue(JobPool& pool, int index, std::function<void(int, ScriptJobType)> done)
        : m_pool(pool)
        , m_index(index)
        , m_done(std::move(done))
    { }

    void queue(ScriptJob* job)
    {
        // The list's own lock also covers the count check, so a job queued while another runs is
        // not posted a second time.
        std::lock_guard lock(m_jobs.lock());
        m_jobs.append(job);
        // Posts only when the list was empty before this append; otherwise onScriptJobDone posts
        // it when its turn comes.
        if (m_jobs.count() == 1)
            m_pool.post(job);
    }

    void onScriptJobDone(ScriptJob& job, const ScriptValue& value) override
    {
        // Every script here ends in true, the load by its final expression and each refresh by
        // onRefresh's return value.
        EXPECT_TRUE(value.isTrue());
        ScriptJobType type = job.type();
        {
            std::lock_guard lock(m_jobs.lock());
            // Removing the finished job and posting the new head under one lock keeps queue() from
            // seeing a stale count and posting a job twice, or not at all.
            m_jobs.remove(&job);
            if (m_jobs.count() > 0)
                m_pool.post(m_jobs.at(0));
        }
        // Last: the test may destroy this queue as soon as every job is counted.
        m_done(m_index, type);
    }
    void dropWaitingJobs() override { }

    // Each queue owns its own context, so the fifty Tesks never share script state.
    TestContext tesk;

private:
    JobPool& m_pool;
    int m_index;
    std::function<void(int, ScriptJobType)> m_done;
    LockedList<ScriptJob> m_jobs;
};

TEST(ScriptJob, FiftyTesksWithFourScriptThreadsNeverEvaluateMoreThanFourAtOnce)
{
    constexpr int tesks = 50;
    constexpr int scriptThreads = 4;
    auto pool = scriptPool(scriptThreads);

    // evaluating counts scripts between enter and leave across all workers; most keeps the highest
    // value it reached.
    std::atomic<int> evaluating { 0 };
    std::atomic<int> most { 0 };
    std::mutex orderMutex;
    std::vector<std::vector<std::string>> order(tesks);
    std::atomic<int> finished { 0 };

    std::vector<std::unique_ptr<TeskQueue>> queues;
    for (int i = 0; i < tesks; ++i) {
        queues.push_back(std::make_unique<TeskQueue>(*pool, i, [&](int, ScriptJobType) { ++finished; }));
        TestGlobal& global = queues.back()->tesk.global();
        // i is captured by value so each Tesk appends to its own row of order; orderMutex guards
        // the appends from different workers.
        global.functions["enter"] = [&, i](ScriptCall& call) {
            int now = ++evaluating;
            int previous = most;
            // On failure compare_exchange_weak reloads previous, so the loop ends once most is at
            // least now; for example, with most at 2 and now at 3 it stores 3, but if another
            // thread stored 4 first, previous becomes 4 and the loop stops.
            while (now > previous && !most.compare_exchange_weak(previous, now)) { }
            std::lock_guard lock(orderMutex);
            order[i].push_back(call.argument(0).text());
            return true;
        };
        global.functions["pause"] = [](ScriptCall&) {
            // The 3 ms pause keeps each script between enter and leave long enough for scripts on
            // different workers to overlap.
            std::this_thread::sleep_for(3ms);
            return true;
        };
        global.functions["leave"] = [&](ScriptCall&) {
            --evaluating;
            return true;
        };
    }
    // The texts outlive the jobs, as a document's script does.
    const char* load
        = "enter ('load'); var refreshes = 0;"
          "function onRefresh () { enter ('refresh' + ++refreshes); pause (); leave (); return true; }"
          "pause (); leave (); true";
    for (auto& queue : queues) {
        queue->queue(new ScriptJob(queue.get(), &queue->tesk.context(), load, ScriptJobType::Load));
        queue->queue(new ScriptJob(
            queue.get(), &queue->tesk.context(), ScriptJob::refreshText, ScriptJobType::Refresh));
        queue->queue(new ScriptJob(
            queue.get(), &queue->tesk.context(), ScriptJob::refreshText, ScriptJobType::Refresh));
    }
    // Fifty Tesks with three jobs each make 150 completions.
    ASSERT_TRUE(eventually([&] { return finished == tesks * 3; }, 120s));

    // Four workers allow at most four scripts between enter and leave at once, and at least two
    // shows that they did run side by side.
    EXPECT_LE(most, scriptThreads);
    EXPECT_GE(most, 2);
    for (int i = 0; i < tesks; ++i)
        EXPECT_EQ(order[i], (std::vector<std::string> { "load", "refresh1", "refresh2" })) << "Tesk " << i;
}

}
