#include "core/Lifecycle.h"

#include "core/Application.h"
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
#include "FakeApplicationWindows.h"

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
    explicit RecordingInstaller(std::atomic<JobMask>& ranOn)
        : m_ranOn(ranOn)
    { }
    void begin(WorkerThread& thread) override { m_ranOn = thread.mask(); }
    void run() override { delete this; }
    JobKind kind() const override { return JobKind::Background; }

private:
    std::atomic<JobMask>& m_ranOn;
};

class LifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Process::resetForTests();
        resetLifecycleForTests();
        ::chmod(m_runtime.path().c_str(), 0700);
        m_guard.acquire();
        Process::instanceGuard = &m_guard;
        Process::dispatcher = &m_dispatcher;
        setCommandLineArguments({});
        setMessageBoxHandler([this](std::string_view caption, std::string_view text) {
            m_messages.push_back(std::string(caption) + ": " + std::string(text));
        });
        m_originalFolder = std::filesystem::current_path();
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_originalFolder);
        if (Ticker* ticker = Process::ticker)
            ticker->stop();
        Process::shuttingDown = true;
        setMessageBoxHandler(nullptr);
        resetLifecycleForTests();
        Process::resetForTests();
    }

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

    void install(std::string_view build)
    {
        ASSERT_TRUE(createFolders(m_root.file("mytesks")));
        ASSERT_TRUE(registryWrite(nimbrelRegistryKey, "RootDir", m_root.path()));
        ASSERT_TRUE(registryWrite(nimbrelRegistryKey, "Build", build));
    }

    TemporaryFolder m_config, m_root, m_runtime;
    ScopedEnvironment m_configEnvironment { "XDG_CONFIG_HOME", m_config.path() };
    int m_argc { 1 };
    char m_programName[8] = "nimbrel";
    char* m_argv[2] = { m_programName, nullptr };
    QCoreApplication m_application { m_argc, m_argv };
    Dispatcher m_dispatcher;
    SingleInstanceGuard m_guard { "VarnholdNimbrel-test", m_runtime.path() };
    std::vector<std::string> m_arguments;
    std::vector<char*> m_argumentPointers;
    std::vector<std::string> m_messages;
    std::filesystem::path m_originalFolder;
};

}

TEST_F(LifecycleTest, ANormalStartRunsTheJoinedStepsInOrderAndAFullQuitEndsTheLoop)
{
    install("5659");
    writeFile(m_config.file("news.tesk"), "<tesk/>");
    setCommandLineArguments({ "/LOAD", m_config.file("news.tesk") });

    std::vector<std::string> order;
    FakeApplicationWindows windows;
    addStartStep(StartStep::Collection, [&] { order.push_back("collection"); });
    addStartStep(StartStep::Settings, [&] {
        order.push_back("settings");
        EXPECT_TRUE(fileExists(m_root.file("mytesks/news.tesk"))) << "the import comes before the services";
        EXPECT_NE(Process::requestWatchdog.load(), nullptr);
        EXPECT_EQ(Process::application.load(), nullptr);
    });
    addStartStep(StartStep::DownloadCache, [&] { order.push_back("cache"); });
    addStartStep(StartStep::Skins, [&] { order.push_back("skins"); });
    addStartStep(StartStep::ApplicationSettings, [&] {
        order.push_back("application settings");
        ASSERT_NE(Process::application.load(), nullptr);
        Process::application.load()->setScriptThreads(2);
    });
    addStartStep(StartStep::ApplicationWindows, [&] {
        order.push_back("windows");
        Process::application.load()->setWindows(&windows);
    });
    addQuitStep(QuitStep::CloseSettings, [&] {
        order.push_back("close settings");
        EXPECT_TRUE(Process::closing);
        EXPECT_TRUE(Process::shuttingDown);
        EXPECT_TRUE(m_guard.isHeld()) << "the guard is released after the settings are closed";
    });

    EXPECT_EQ(start(), StartOutcome::Normal);
    EXPECT_EQ(order,
        (std::vector<std::string> {
            "settings", "cache", "skins", "application settings", "windows", "collection" }));
    EXPECT_EQ(Process::rootFolder(), m_root.path());
    EXPECT_EQ(std::filesystem::current_path(), m_root.path());
    JobPool* pool = Process::jobPool;
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->threadCount(JobKind::UpgradeCheck), 2);
    EXPECT_EQ(pool->threadCount(JobKind::Background), 2);
    EXPECT_EQ(pool->threadCount(JobKind::Ticker), 1);
    EXPECT_EQ(pool->threadCount(JobKind::Idle), 1);
    EXPECT_EQ(pool->threadCount(JobKind::FolderWatch), 2);
    EXPECT_EQ(pool->threadCount(JobKind::Script), 2);
    EXPECT_EQ(pool->threadCount(JobKind::Download), 1);
    EXPECT_EQ(windows.calls(), std::vector<std::string> { "online" });

    // The Application ticks; then a quit from a worker thread ends the loop.
    std::thread quitter([&] {
        for (int i = 0; i < 3000 && windows.ticks() < 3; ++i)
            std::this_thread::sleep_for(10ms);
        quit(QuitScope::Full);
        quit(QuitScope::Full);
    });
    EXPECT_EQ(runLoopWithReaper(), 0);
    quitter.join();
    EXPECT_GE(windows.ticks(), 3);
    EXPECT_EQ(order.back(), "close settings");
    EXPECT_EQ(std::count(order.begin(), order.end(), "close settings"), 1) << "a second quit does nothing";
    EXPECT_FALSE(m_guard.isHeld());
    EXPECT_TRUE(Process::ticker.load()->isFinished());
    EXPECT_EQ(
        windows.calls(), (std::vector<std::string> { "online", "tray busy", "minimise", "tray removed" }));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(LifecycleTest, WithoutAnInstalledBuildOrInstallerTheStartSaysSoAndQuits)
{
    bool settingsLoaded = false;
    addStartStep(StartStep::Settings, [&] { settingsLoaded = true; });
    EXPECT_EQ(start(), StartOutcome::Quitting);
    EXPECT_EQ(runLoopWithReaper(), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], std::string("Nimbrel: ") + notInstalledText);
    EXPECT_NE(m_messages[0].find("Nimbrel is not installed yet"), std::string::npos);
    EXPECT_FALSE(settingsLoaded);
    EXPECT_FALSE(m_guard.isHeld());
}

TEST_F(LifecycleTest, ANewerInstalledBuildShowsItsMessageAndQuits)
{
    install("5660");
    EXPECT_EQ(start(), StartOutcome::Quitting);
    EXPECT_EQ(runLoopWithReaper(), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0],
        "Information: You already have a more recent version of this software installed.\n"
        "Please uninstall it if you wish to install this older version.");
}

TEST_F(LifecycleTest, TheInstallationStatePicksTheInstallerMode)
{
    struct Case
    {
        std::optional<std::string> build;
        bool uninstall;
        int mode;
    };
    const Case cases[]
        = { { std::nullopt, false, 1 }, { "0", false, 1 }, { "5658", false, 3 }, { "5659", true, 6 } };
    for (const Case& c : cases) {
        Process::resetForTests();
        resetLifecycleForTests();
        Process::dispatcher = &m_dispatcher;
        registryDeleteTree(nimbrelRegistryKey);
        if (c.build)
            install(*c.build);
        setCommandLineArguments(
            c.uninstall ? std::vector<std::string> { "/UNINSTALL" } : std::vector<std::string> {});
        std::vector<int> modes;
        std::atomic<JobMask> ranOn { 0 };
        setInstallerFactory([&](int mode) -> Job* {
            modes.push_back(mode);
            return new RecordingInstaller(ranOn);
        });
        bool settingsLoaded = false;
        addStartStep(StartStep::Settings, [&] { settingsLoaded = true; });

        EXPECT_EQ(start(), StartOutcome::Installer);
        EXPECT_EQ(modes, std::vector<int> { c.mode });
        EXPECT_FALSE(settingsLoaded);
        for (int i = 0; i < 3000 && ranOn == 0; ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(ranOn, maskOf(JobKind::Background));
        Process::ticker.load()->stop();
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(LifecycleTest, RequestsOfASecondStartActOnTheApplication)
{
    // Without an Application the requests are dropped.
    handleInstanceRequest(1419);
    handleInstanceRequest(1416);
    EXPECT_FALSE(Process::uninstalling);

    Application application;
    FakeApplicationWindows windows;
    application.setWindows(&windows);
    Process::application = &application;

    handleInstanceRequest(1419);
    EXPECT_EQ(windows.calls(), std::vector<std::string> { "front" });
    application.minimise(false);
    windows.clear();
    handleInstanceRequest(1419);
    EXPECT_EQ(windows.calls(), (std::vector<std::string> { "restore animated", "front" }));
    windows.clear();
    handleInstanceRequest(1234);
    EXPECT_TRUE(windows.calls().empty());

    // Without an installer the uninstall request changes nothing, so the preferences are still saved.
    handleInstanceRequest(1416);
    EXPECT_FALSE(Process::uninstalling);
    EXPECT_TRUE(windows.calls().empty());

    JobPool pool(0);
    pool.addThread(JobKind::Background);
    Process::jobPool = &pool;
    std::vector<int> modes;
    std::atomic<JobMask> ranOn { 0 };
    setInstallerFactory([&](int mode) -> Job* {
        modes.push_back(mode);
        return new RecordingInstaller(ranOn);
    });
    handleInstanceRequest(1416);
    EXPECT_TRUE(Process::uninstalling);
    EXPECT_EQ(windows.calls(), std::vector<std::string> { "minimise animated" });
    EXPECT_EQ(modes, std::vector<int> { 6 });
    Process::application = nullptr;
}

TEST_F(LifecycleTest, RelaunchWaitsForTheReleasedInstanceStartsTheInstalledProgramAndQuits)
{
    std::string marker = m_root.file("started");
    std::string script = "#!/bin/sh\necho started > '" + marker + "'\n";
    writeFile(m_root.file("nimbrel"), script);
    ::chmod(m_root.file("nimbrel").c_str(), 0755);
    Process::setRootFolder(m_root.path());

    std::thread worker([] { relaunch(); });
    EXPECT_EQ(runLoopWithReaper(), 0);
    worker.join();
    EXPECT_FALSE(m_guard.isHeld());
    for (int i = 0; i < 3000 && !fileExists(marker); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(readFile(marker), "started\n");
    EXPECT_TRUE(Process::shuttingDown);
}
