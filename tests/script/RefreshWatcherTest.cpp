/*
 * Tests RefreshWatcher, which reads a RefreshTimeLimit and is handed to a ScriptContext through
 * the engine options together with a diagnostics sink. A script kept busy for 1.5 s is run as a
 * ScriptJob. The tests check that only a Refresh job running past a nonzero limit is stopped, that
 * the stop is reported as a failure with a fixed message, and that the limit in force at each job
 * is the one applied. The last test churns watch and unwatch calls while the watcher's thread
 * waits.
 */
#include "script/RefreshWatcher.h"
#include "script/RefreshTimeLimit.h"
#include "script/ScriptDiagnostics.h"

#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records only failure messages. The mutex lets the test thread read them while reports arrive
// from the thread that runs the script.
class FailureRecorder final : public ScriptDiagnostics
{
public:
    void scriptFailed(ScriptContext&, std::string_view message, int, int) override
    {
        std::lock_guard guard(m_mutex);
        m_failures.emplace_back(message);
    }
    void scriptMessage(ScriptContext&, Message, std::string_view) override { }
    void jobDone(ScriptJob&, const ScriptValue&) override { }

    // Returns a copy taken under the lock, so the caller never touches the live vector.
    std::vector<std::string> failures() const
    {
        std::lock_guard guard(m_mutex);
        return m_failures;
    }

private:
    // mutable so the const failures() can still lock it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_failures;
};

// Busy for 1.5 s, then true: past a limit of one second, well within none.
constexpr const char* busyScript = "var until = Date.now () + 1500; while (Date.now () < until) { } true";

// The job type, the limit in seconds (0 meaning none), and whether the job is expected to be
// stopped.
struct WatchCase
{
    const char* name;
    ScriptJobType type;
    uint32_t limitSeconds;
    bool stopped;
};

void PrintTo(const WatchCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefreshWatcherLimit : public testing::TestWithParam<WatchCase>
{
};

TEST_P(RefreshWatcherLimit, StopsOnlyARefreshJobPastTheLimitAndSaysWhy)
{
    const WatchCase& c = GetParam();
    RefreshTimeLimit limit { c.limitSeconds };
    RefreshWatcher watcher { limit };
    FailureRecorder diagnostics;
    ScriptContext context(std::make_unique<TestGlobal>(),
        withTestEngine({ .diagnostics = &diagnostics, .refreshWatcher = &watcher }));
    RecordingListener listener;

    (new ScriptJob(&listener, &context, busyScript, c.type))->run();

    // waitFor(1) waits until one job has reported, whether it finished or was stopped.
    ASSERT_TRUE(listener.waitFor(1));
    // A job that runs to the end yields the script's final true; a stopped job's value is not
    // true.
    EXPECT_EQ(listener.reports()[0].value.isTrue(), !c.stopped);
    // The message names the job type and the limit, here 1 second.
    const std::string stopped = "stopped: the Refresh job ran longer than the scripttimeout of 1 seconds";
    const std::vector<std::string> expected
        = c.stopped ? std::vector { stopped } : std::vector<std::string> {};
    EXPECT_EQ(diagnostics.failures(), expected);
    // The context stays usable: the next job clears the stop.
    EXPECT_TRUE(context.evaluate("1 + 1 == 2").isTrue());
}

// A Load job past the limit runs on, and a limit of 0 never stops anything.
INSTANTIATE_TEST_SUITE_P(Cases, RefreshWatcherLimit,
    testing::Values(WatchCase { "RefreshPastTheLimit", ScriptJobType::Refresh, 1, true },
        WatchCase { "RefreshWithoutALimit", ScriptJobType::Refresh, 0, false },
        WatchCase { "LoadPastTheLimit", ScriptJobType::Load, 1, false }),
    [](const testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

// The limit object is changed between two jobs of one context. The first job, run under limit 0,
// must finish with true; the second, run after setSeconds(1), must be stopped. That gives exactly
// one failure.
TEST(RefreshWatcher, TakesTheLimitAsItStandsAtEachJob)
{
    RefreshTimeLimit limit { 0 };
    RefreshWatcher watcher { limit };
    FailureRecorder diagnostics;
    ScriptContext context(std::make_unique<TestGlobal>(),
        withTestEngine({ .diagnostics = &diagnostics, .refreshWatcher = &watcher }));
    RecordingListener listener;

    (new ScriptJob(&listener, &context, busyScript, ScriptJobType::Refresh))->run();
    limit.setSeconds(1);
    (new ScriptJob(&listener, &context, busyScript, ScriptJobType::Refresh))->run();

    ASSERT_TRUE(listener.waitFor(2));
    EXPECT_TRUE(listener.reports()[0].value.isTrue());
    EXPECT_FALSE(listener.reports()[1].value.isTrue());
    EXPECT_EQ(diagnostics.failures().size(), 1u);
}

// The watcher's thread waits for the earliest deadline while jobs come and go around it; under
// the address sanitizer a wait that kept pointing into the moving list of entries is caught.
TEST(RefreshWatcher, JobsComingAndGoingWhileItWaitsLeaveItsWaitIntact)
{
    // A 60 s limit means no deadline falls due during the test. The jobs have no listener or
    // context and are never run; they are only watched and unwatched.
    RefreshTimeLimit limit { 60 };
    RefreshWatcher watcher { limit };
    std::vector<std::unique_ptr<ScriptJob>> jobs;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 64; ++i) {
            jobs.push_back(std::make_unique<ScriptJob>(nullptr, nullptr, "true", ScriptJobType::Refresh));
            watcher.watch(*jobs.back(), nullptr);
            // Now and then the watcher's thread gets to wait between two watches.
            if (i % 16 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (const std::unique_ptr<ScriptJob>& job : jobs)
            watcher.unwatch(*job);
        jobs.clear();
    }
    // The test passes as long as nothing crashes or trips the sanitizer along the way.
    SUCCEED();
}

}
