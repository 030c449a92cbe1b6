/*
 * Drives Lifecycle through its start and quit sequences against a fake Application, fake windows
 * and a registry kept in a temporary configuration folder. Each test installs a build by writing
 * RootDir and Build into the registry, registers start and quit steps that record when they run,
 * and calls start. The installed build and the command line decide the outcome: Normal, Quitting
 * or Installer. Quits finish in the Qt event loop through runLoopWithReaper, often from another
 * thread. The checks afterwards read the guard, the process flags, the recorded window calls and
 * the messages the lifecycle would have shown.
 */
#include "core/Lifecycle.h"

#include "core/ApplicationControl.h"
#include "core/CommandLine.h"
#include "core/Dispatcher.h"
#include "core/Files.h"
#include "core/InstallationState.h"
#include "core/JobPool.h"
#include "core/Process.h"
#include "core/Registry.h"
#include "core/SingleInstanceGuard.h"
#include "core/Ticker.h"
#include "core/UserMessage.h"
#include "core/WorkerThread.h"

#include "CoreTestSupport.h"
#include "support/FakeApplicationWindows.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// An installer job that records the mode it was made for and the thread kind it ran on.
class RecordingInstaller final : public Job
{
public:
    // The atomic is held by reference, so it must outlive the job's begin call; the tests keep it
    // on their stack and poll it until it is set.
    explicit RecordingInstaller(std::atomic<JobMask>& ranOn)
        : m_ranOn(ranOn)
    { }
    // Stores the mask of the worker thread that picked up the job, which the tests compare with
    // maskOf(JobKind::Background).
    void begin(WorkerThread& thread) override { m_ranOn = thread.mask(); }
    // The job deletes itself once run, balancing the factory's new, so nothing may touch it after
    // this call.
    void run() override { delete this; }
    // The tests expect a job of this kind to run on a Background worker thread.
    JobKind kind() const override { return JobKind::Background; }

private:
    std::atomic<JobMask>& m_ranOn;
};

// The Application as the lifecycle sees it: its window operations reach its windows (when set),
// as the program's do, and it records its start settings and keeps its quit command.
class FakeApplication final : public ApplicationControl
{
public:
    // Until a test sets windows, the window operations below only track the minimised flag, and
    // tick does nothing.
    void setWindows(ApplicationWindows* windows) { m_windows = windows; }
    // The lifecycle hands over its quit here; runQuitCommand calls it later, the way the exit
    // command would.
    void setQuitCommand(std::function<void()> quit) override { m_quit = std::move(quit); }
    // Records the pool and time for the first test's checks. When a test has set order, it appends
    // a marker that shows where the lifecycle calls this among its start steps.
    void applyStartSettings(JobPool* pool, uint32_t now) override
    {
        startPool = pool;
        startTime = now;
        if (order)
            order->push_back("start settings");
    }
    ApplicationWindows* windows() const override { return m_windows; }
    bool online() const override { return true; }
    bool isMinimised() const override { return m_minimised; }
    void minimise(bool animate) override
    {
        m_minimised = true;
        if (m_windows)
            m_windows->minimise(animate);
    }
    void restore(bool animate) override
    {
        m_minimised = false;
        if (m_windows)
            m_windows->restore(animate);
    }
    void bringToFront(bool activate) override
    {
        if (m_windows)
            m_windows->bringToFront(activate);
    }
    // Forwarded so that FakeApplicationWindows counts ticks, which the first test waits for before
    // it quits.
    void tick(uint32_t now, uint32_t clockMs) override
    {
        if (m_windows)
            m_windows->tick(now, clockMs);
    }
    // As its exit command runs it.
    void runQuitCommand()
    {
        if (m_quit)
            m_quit();
    }

    // Null by default; the first test points it at its order vector during the ApplicationSettings
    // step.
    std::vector<std::string>* order { nullptr };
    // Set by applyStartSettings; the first test expects the run's own job pool here and checks
    // only a lower bound on the time.
    JobPool* startPool { nullptr };
    uint32_t startTime { 0 };

private:
    ApplicationWindows* m_windows { nullptr };
    std::function<void()> m_quit;
    std::atomic<bool> m_minimised { false };
};

class LifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Called before and after each test so that process-wide flags such as closing,
        // shuttingDown and uninstalling don't carry over between tests.
        Process::resetForTests();
        ::chmod(m_runtime.path().c_str(), 0700);
        // The lifecycle gets a guard that is already held; the tests check that it is released
        // once a quit or a failed start has finished.
        m_guard.acquire();
        // No watchdog clients, and messages go to m_userMessages, so they are recorded instead of
        // shown.
        m_lifecycle = std::make_unique<Lifecycle>(&m_dispatcher, &m_guard, std::vector<WatchdogClient*> {}, &m_userMessages);
        // Each start builds a new FakeApplication whose ownership moves to the lifecycle; m_app is
        // only a raw pointer and stays valid while the lifecycle lives.
        m_lifecycle->setApplicationFactory([this] {
            auto application = std::make_unique<FakeApplication>();
            m_app = application.get();
            return application;
        });
        // Every test starts with the program name alone, so no arguments from an earlier test
        // remain.
        setCommandLineArguments({});
        // Saved because a normal start changes the working folder to the root folder.
        m_originalFolder = std::filesystem::current_path();
    }
    void TearDown() override
    {
        // The folder is restored before the lifecycle is destroyed, so the next test starts from
        // the same place and not from inside this test's temporary root.
        std::filesystem::current_path(m_originalFolder);
        m_lifecycle.reset();
        Process::resetForTests();
    }

    // Builds a null-terminated argv whose pointers point into m_arguments, so that vector must not
    // change until the next call. For { "/LOAD", path }, argc is 3 and argv[3] is null.
    void setCommandLineArguments(std::vector<std::string> arguments)
    {
        m_arguments = std::move(arguments);
        m_argumentPointers.clear();
        m_argumentPointers.push_back(m_programName);
        for (std::string& argument : m_arguments)
            m_argumentPointers.push_back(argument.data());
        m_argumentPointers.push_back(nullptr);
        setCommandLine(static_cast<int>(m_argumentPointers.size() - 1), m_argumentPointers.data());
    }

    // Writes a minimal installation: the tesk folder under the root, plus RootDir and Build in the
    // program's key. A failed ASSERT leaves only this helper, not the calling test.
    void install(std::string_view build)
    {
        ASSERT_TRUE(createFolders(m_root.file("mytesks")));
        ASSERT_TRUE(registryWrite(nimbrelRegistryKey, "RootDir", m_root.path()));
        ASSERT_TRUE(registryWrite(nimbrelRegistryKey, "Build", build));
    }

    // Members are built in declaration order, and several depend on it: the environment override
    // needs m_config, the guard needs m_runtime, and m_userMessages needs m_messages.
    TemporaryFolder m_config, m_root, m_runtime;
    ScopedEnvironment m_configEnvironment { "XDG_CONFIG_HOME", m_config.path() };
    int m_argc { 1 };
    char m_programName[8] = "nimbrel";
    char* m_argv[2] = { m_programName, nullptr };
    // QCoreApplication takes argc by reference and needs argc and argv to stay valid for its whole
    // life, so both are members declared before it.
    QCoreApplication m_application { m_argc, m_argv };
    Dispatcher m_dispatcher;
    SingleInstanceGuard m_guard { "VarnholdNimbrel-test", m_runtime.path() };
    // The Application ticks these from the ticker thread until the lifecycle stops its workers.
    FakeApplicationWindows m_windows;
    // Built by the lifecycle's start, owned by the lifecycle.
    FakeApplication* m_app { nullptr };
    std::unique_ptr<Lifecycle> m_lifecycle;
    std::vector<std::string> m_arguments;
    std::vector<char*> m_argumentPointers;
    std::vector<std::string> m_messages;
    // What the lifecycle shows the user, recorded instead.
    const UserMessages m_userMessages { [this](std::string_view caption, std::string_view text) {
        // The caption and text are joined with a colon and a space, for example "Information: You
        // already have..." in the newer-build test.
        m_messages.push_back(std::string(caption) + ": " + std::string(text));
    } };
    std::filesystem::path m_originalFolder;
};

}

TEST_F(LifecycleTest, ANormalStartRunsTheJoinedStepsInOrderAndAFullQuitEndsTheLoop)
{
    // 5659 is the build these tests treat as current: it starts normally, 5660 is reported as
    // newer, and 5658 picks the installer.
    install("5659");
    writeFile(m_config.file("news.tesk"), "<tesk/>");
    // /LOAD with a tesk file makes the start import that file into the root's tesk folder, which
    // the Settings step checks for.
    setCommandLineArguments({ "/LOAD", m_config.file("news.tesk") });

    std::vector<std::string> order;
    FakeApplicationWindows& windows = m_windows;
    Lifecycle& lifecycle = *m_lifecycle;
    // The steps are registered out of order on purpose; the expected order below shows that the
    // lifecycle runs them by step kind, not by when they were registered.
    lifecycle.addStartStep(StartStep::Collection, [&] { order.push_back("collection"); });
    lifecycle.addStartStep(StartStep::Settings, [&] {
        order.push_back("settings");
        EXPECT_TRUE(fileExists(m_root.file("mytesks/news.tesk"))) << "the import comes before the services";
        // Services such as the watchdog already exist at the Settings step, but the Application is
        // only built later, before ApplicationSettings.
        EXPECT_NE(lifecycle.requestWatchdog(), nullptr);
        EXPECT_EQ(lifecycle.application(), nullptr);
    });
    lifecycle.addStartStep(StartStep::DownloadCache, [&] { order.push_back("cache"); });
    lifecycle.addStartStep(StartStep::Skins, [&] { order.push_back("skins"); });
    lifecycle.addStartStep(StartStep::ApplicationSettings, [&] {
        order.push_back("application settings");
        ASSERT_NE(lifecycle.application(), nullptr);
        EXPECT_EQ(lifecycle.application(), m_app);
        // From here on, applyStartSettings appends to the same vector, which places it after
        // ApplicationSettings and before ApplicationWindows.
        m_app->order = &order;
    });
    lifecycle.addStartStep(StartStep::ApplicationWindows, [&] {
        order.push_back("windows");
        // Windows are attached only at this step, so no tick or window call reaches them any
        // earlier.
        m_app->setWindows(&windows);
    });
    lifecycle.addQuitStep(QuitStep::CloseSettings, [&] {
        order.push_back("close settings");
        // Quit steps run with closing and shuttingDown already set.
        EXPECT_TRUE(Process::closing);
        EXPECT_TRUE(Process::shuttingDown);
        EXPECT_TRUE(m_guard.isHeld()) << "the guard is released after the settings are closed";
    });

    EXPECT_EQ(lifecycle.start(), StartOutcome::Normal);
    EXPECT_EQ(order,
        (std::vector<std::string> { "settings", "cache", "skins", "application settings", "start settings",
            "windows", "collection" }));
    EXPECT_EQ(lifecycle.rootFolder(), m_root.path());
    // The start also changes the working folder, which TearDown undoes.
    EXPECT_EQ(std::filesystem::current_path(), m_root.path());
    JobPool* pool = lifecycle.jobPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->threadCount(JobKind::UpgradeCheck), 2);
    EXPECT_EQ(pool->threadCount(JobKind::Background), 2);
    EXPECT_EQ(pool->threadCount(JobKind::Ticker), 1);
    EXPECT_EQ(pool->threadCount(JobKind::Idle), 1);
    EXPECT_EQ(pool->threadCount(JobKind::FolderWatch), 2);
    EXPECT_EQ(pool->threadCount(JobKind::Script), 1);
    EXPECT_EQ(m_app->startPool, pool) << "the Application adds its script threads to the run's pool";
    EXPECT_GE(m_app->startTime, 1'700'000'000u);
    EXPECT_EQ(pool->threadCount(JobKind::Download), 1);
    // Before the quit, the windows have seen only this single call.
    EXPECT_EQ(windows.calls(), std::vector<std::string> { "online" });

    // The Application ticks; then a quit from a worker thread ends the loop.
    std::thread quitter([&] {
        // Waits up to 3000 × 10 ms, about 30 seconds, for three ticks, so the quit comes while the
        // ticker is running. The second quit checks that a repeated full quit is ignored.
        for (int i = 0; i < 3000 && windows.ticks() < 3; ++i)
            std::this_thread::sleep_for(10ms);
        lifecycle.quit(QuitScope::Full);
        lifecycle.quit(QuitScope::Full);
    });
    // The loop returns 0 once the quit sequence is done. Joining afterwards makes sure the quitter
    // has finished before the locals it captured go away.
    EXPECT_EQ(runLoopWithReaper(), 0);
    quitter.join();
    EXPECT_GE(windows.ticks(), 3);
    EXPECT_EQ(order.back(), "close settings");
    EXPECT_EQ(std::count(order.begin(), order.end(), "close settings"), 1) << "a second quit does nothing";
    EXPECT_FALSE(m_guard.isHeld());
    EXPECT_TRUE(lifecycle.ticker()->isFinished());
    EXPECT_EQ(
        windows.calls(), (std::vector<std::string> { "online", "tray busy", "minimise", "tray removed" }));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(LifecycleTest, WithoutAnInstalledBuildOrInstallerTheStartSaysSoAndQuits)
{
    bool settingsLoaded = false;
    // With no install and no installer factory, the start must stop before any start step runs, so
    // this flag stays false.
    m_lifecycle->addStartStep(StartStep::Settings, [&] { settingsLoaded = true; });
    EXPECT_EQ(m_lifecycle->start(), StartOutcome::Quitting);
    // Even a Quitting start needs the loop to run; it returns 0, and the guard is released, as
    // checked below.
    EXPECT_EQ(runLoopWithReaper(), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], std::string("Nimbrel: ") + notInstalledText);
    EXPECT_NE(m_messages[0].find("Nimbrel is not installed yet"), std::string::npos);
    EXPECT_FALSE(settingsLoaded);
    EXPECT_FALSE(m_guard.isHeld());
}

TEST_F(LifecycleTest, ANewerInstalledBuildShowsItsMessageAndQuits)
{
    // One above the build that starts normally, so the lifecycle reports a newer installation and
    // quits instead of starting.
    install("5660");
    EXPECT_EQ(m_lifecycle->start(), StartOutcome::Quitting);
    EXPECT_EQ(runLoopWithReaper(), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0],
        "Information: You already have a more recent version of this software installed.\n"
        "Please uninstall it if you wish to install this older version.");
}

TEST_F(LifecycleTest, TheInstallationStatePicksTheInstallerMode)
{
    // Each case gives the installed build or none, whether /UNINSTALL is passed, and the installer
    // mode the factory must receive.
    struct Case
    {
        std::optional<std::string> build;
        bool uninstall;
        int mode;
    };
    const Case cases[]
        = { { std::nullopt, false, 1 }, { "0", false, 1 }, { "5658", false, 3 }, { "5659", true, 6 } };
    for (const Case& c : cases) {
        // Each case gets a fresh lifecycle, reset flags and a deleted key, so an earlier case's
        // install can't decide this one.
        Process::resetForTests();
        Lifecycle lifecycle(&m_dispatcher, &m_guard);
        registryDeleteTree(nimbrelRegistryKey);
        if (c.build)
            install(*c.build);
        setCommandLineArguments(
            c.uninstall ? std::vector<std::string> { "/UNINSTALL" } : std::vector<std::string> {});
        std::vector<int> modes;
        std::atomic<JobMask> ranOn { 0 };
        // The factory records every mode it is asked for; the check below requires exactly one
        // call per start.
        lifecycle.setInstallerFactory([&](int mode) -> Job* {
            modes.push_back(mode);
            return new RecordingInstaller(ranOn);
        });
        bool settingsLoaded = false;
        lifecycle.addStartStep(StartStep::Settings, [&] { settingsLoaded = true; });

        // An installer start skips the start steps, as settingsLoaded shows.
        EXPECT_EQ(lifecycle.start(), StartOutcome::Installer);
        EXPECT_EQ(modes, std::vector<int> { c.mode });
        EXPECT_FALSE(settingsLoaded);
        // Polls for up to about 30 seconds until the installer job's begin has recorded the thread
        // it ran on.
        for (int i = 0; i < 3000 && ranOn == 0; ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(ranOn, maskOf(JobKind::Background));
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(LifecycleTest, RequestsOfASecondStartActOnTheApplication)
{
    Lifecycle& lifecycle = *m_lifecycle;
    FakeApplicationWindows& windows = m_windows;
    // Without an Application (the start has not built it yet) the requests are dropped.
    lifecycle.handleInstanceRequest(1419);
    lifecycle.handleInstanceRequest(1416);
    EXPECT_FALSE(Process::uninstalling);

    install("5659");
    lifecycle.addStartStep(StartStep::ApplicationWindows, [&] { m_app->setWindows(&windows); });
    ASSERT_EQ(lifecycle.start(), StartOutcome::Normal);
    FakeApplication& application = *m_app;
    // Clears the calls made during start, so only each request's effects are compared.
    windows.clear();

    // Going by the expectations, 1419 brings the windows to the front and first restores them with
    // animation when the Application is minimised, while 1234 has no effect.
    lifecycle.handleInstanceRequest(1419);
    EXPECT_EQ(windows.calls(), std::vector<std::string> { "front" });
    // Minimising through the Application sets its flag and reaches the windows; that call is
    // cleared before the next request.
    application.minimise(false);
    windows.clear();
    lifecycle.handleInstanceRequest(1419);
    EXPECT_EQ(windows.calls(), (std::vector<std::string> { "restore animated", "front" }));
    windows.clear();
    lifecycle.handleInstanceRequest(1234);
    EXPECT_TRUE(windows.calls().empty());

    // Without an installer the uninstall request changes nothing, so the preferences are still saved.
    lifecycle.handleInstanceRequest(1416);
    EXPECT_FALSE(Process::uninstalling);
    EXPECT_TRUE(windows.calls().empty());

    std::vector<int> modes;
    std::atomic<JobMask> ranOn { 0 };
    lifecycle.setInstallerFactory([&](int mode) -> Job* {
        modes.push_back(mode);
        return new RecordingInstaller(ranOn);
    });
    // With an installer factory set, 1416 sets uninstalling, minimises the windows with animation
    // and asks for mode 6 exactly once.
    lifecycle.handleInstanceRequest(1416);
    EXPECT_TRUE(Process::uninstalling);
    EXPECT_EQ(windows.calls(), std::vector<std::string> { "minimise animated" });
    EXPECT_EQ(modes, std::vector<int> { 6 });
    for (int i = 0; i < 3000 && ranOn == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ranOn, maskOf(JobKind::Background));
}

TEST_F(LifecycleTest, TheApplicationsExitCommandRunsTheQuitSequence)
{
    install("5659");
    ASSERT_EQ(m_lifecycle->start(), StartOutcome::Normal);
    EXPECT_FALSE(m_lifecycle->isQuitting());
    // Runs the command the lifecycle registered through setQuitCommand; isQuitting is already true
    // before the loop runs.
    m_app->runQuitCommand();
    EXPECT_TRUE(m_lifecycle->isQuitting());
    EXPECT_EQ(runLoopWithReaper(), 0);
    EXPECT_FALSE(m_guard.isHeld());
}

TEST_F(LifecycleTest, WithoutAnApplicationFactoryTheStartRunsEveryStepAndDropsRequests)
{
    install("5659");
    // This lifecycle has no application factory, unlike the fixture's, so application() stays null
    // and instance requests have nothing to act on.
    Lifecycle lifecycle(&m_dispatcher, &m_guard);
    std::vector<std::string> order;
    lifecycle.addStartStep(StartStep::ApplicationSettings, [&] { order.push_back("application settings"); });
    lifecycle.addStartStep(StartStep::ApplicationWindows, [&] { order.push_back("windows"); });
    lifecycle.addStartStep(StartStep::Collection, [&] { order.push_back("collection"); });
    ASSERT_EQ(lifecycle.start(), StartOutcome::Normal);
    EXPECT_EQ(order, (std::vector<std::string> { "application settings", "windows", "collection" }));
    EXPECT_EQ(lifecycle.application(), nullptr);
    lifecycle.handleInstanceRequest(1416);
    EXPECT_FALSE(Process::uninstalling);
    lifecycle.quit(QuitScope::Full);
    EXPECT_EQ(runLoopWithReaper(), 0);
    EXPECT_FALSE(m_guard.isHeld());
}

TEST_F(LifecycleTest, RelaunchWaitsForTheReleasedInstanceStartsTheInstalledProgramAndQuits)
{
    std::string marker = m_root.file("started");
    // A shell script at the root's program path writes a marker file, so the test can see that
    // relaunch started it.
    std::string script = "#!/bin/sh\necho started > '" + marker + "'\n";
    writeFile(m_root.file("nimbrel"), script);
    ::chmod(m_root.file("nimbrel").c_str(), 0755);
    // Relaunch looks in this root for the program to start.
    m_lifecycle->setRootFolder(m_root.path());

    // Relaunch is called from a worker thread while this thread runs the event loop, which returns
    // once the lifecycle has quit.
    std::thread worker([this] { m_lifecycle->relaunch(); });
    EXPECT_EQ(runLoopWithReaper(), 0);
    worker.join();
    EXPECT_FALSE(m_guard.isHeld());
    // Polls for up to about 30 seconds, since the started script runs on its own.
    for (int i = 0; i < 3000 && !fileExists(marker); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(readFile(marker), "started\n");
    EXPECT_TRUE(Process::shuttingDown);
}
