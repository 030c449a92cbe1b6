#include "ScriptTestSupport.h"

#include "core/JobPool.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

using namespace std::chrono_literals;

extern char** environ;

namespace {

// The scenarios run in a child copy of this test program, which must end with exit code 0.
constexpr const char* scenarioVariable = "NIMBREL_QUIT_SCENARIO";

// Leaves Tesks behind in every state a script can be in at quit: looping, waiting in a host
// call, queued behind a running job, idle with engine state, never used.
void startScriptsInEveryState(JobPool& pool, RecordingListener& listener)
{
    auto* looping = new TestContext;
    auto* waiting = new TestContext;
    auto* idle = new TestContext;
    new TestContext;
    std::atomic<int>* started = new std::atomic<int>(0);
    for (TestContext* tesk : { looping, waiting }) {
        tesk->global().functions["started"] = [started](ScriptCall&) {
            ++*started;
            return true;
        };
    }
    // A host call that waits until its script is stopped, as an HTTP request does.
    waiting->global().functions["wait"] = [](ScriptCall& call) {
        while (!call.context().isAborted())
            std::this_thread::sleep_for(5ms);
        return true;
    };
    idle->evaluate("var ready = true;");
    pool.post(
        new ScriptJob(&listener, &looping->context(), "started (); while (true) {}", ScriptJobType::Refresh));
    pool.post(
        new ScriptJob(&listener, &waiting->context(), "started (); wait (); 1", ScriptJobType::Refresh));
    pool.post(new ScriptJob(&listener, &looping->context(), "2", ScriptJobType::Refresh));
    while (*started < 2)
        std::this_thread::sleep_for(1ms);
}

TEST(QuitScenario, ShutDownWithScriptsRunning)
{
    const char* scenario = std::getenv(scenarioVariable);
    if (!scenario)
        GTEST_SKIP() << "runs as a child of QuittingWhileScriptsRun";
    auto* pool = new JobPool(0);
    pool->addThread(JobKind::Script);
    pool->addThread(JobKind::Script);
    pool->addThread(JobKind::Script);
    auto* listener = new RecordingListener;
    startScriptsInEveryState(*pool, *listener);
    if (std::string(scenario) == "exit")
        std::exit(0); // The engine shuts down from its static owner.
    testScriptEngine().shutDown();
    delete pool;
}

int runScenario(const char* scenario)
{
    std::string filter = "--gtest_filter=QuitScenario.ShutDownWithScriptsRunning";
    std::string variable = std::string(scenarioVariable) + "=" + scenario;
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    environment.push_back(variable.data());
    environment.push_back(nullptr);
    char program[] = "/proc/self/exe";
    char* arguments[] = { program, filter.data(), nullptr };
    pid_t child = 0;
    if (posix_spawn(&child, program, nullptr, nullptr, arguments, environment.data()) != 0)
        return -1;
    // A hung child is killed after a generous limit, and the test fails.
    for (int waited = 0; waited < 120000; waited += 10) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(10ms);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -2;
}

TEST(QuittingWhileScriptsRun, ShuttingTheEngineDownEndsEveryContextAndExitsCleanly)
{
    EXPECT_EQ(runScenario("shutdown"), 0);
}

TEST(QuittingWhileScriptsRun, ExitingWithoutShutdownStillEndsEveryContextCleanly)
{
    EXPECT_EQ(runScenario("exit"), 0);
}

}
