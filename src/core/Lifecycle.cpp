#include "core/Lifecycle.h"

#include "core/Application.h"
#include "core/ApplicationWindows.h"
#include "core/CommandLine.h"
#include "core/Dispatcher.h"
#include "core/InstallationState.h"
#include "core/InstanceChannel.h"
#include "core/JobPool.h"
#include "core/Process.h"
#include "core/Registry.h"
#include "core/RequestWatchdog.h"
#include "core/SingleInstanceGuard.h"
#include "core/Ticker.h"
#include "core/UserMessage.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <spawn.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

const char* const notInstalledText
    = "Nimbrel is not installed yet, and this build cannot install itself. Run tools/run from the "
      "source folder: it prepares the installation (the registry values \"RootDir\" and \"Build\" and the "
      "root folder) and starts Nimbrel.";

namespace {

struct Steps
{
    std::mutex mutex;
    std::map<StartStep, std::vector<std::function<void()>>> start;
    std::map<QuitStep, std::vector<std::function<void()>>> quit;
    std::function<Job*(int)> installerFactory;
};

Steps& steps()
{
    static Steps s_steps;
    return s_steps;
}

std::atomic<bool> s_quitStarted { false };
std::atomic<bool> s_phaseTwoDone { false };

void runStartSteps(StartStep step)
{
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard guard(steps().mutex);
        actions = steps().start[step];
    }
    for (auto& action : actions)
        action();
}

void runQuitSteps(QuitStep step)
{
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard guard(steps().mutex);
        actions = steps().quit[step];
    }
    for (auto& action : actions)
        action();
}

// Posts the installer job for the mode; without an installer, says why nothing can happen.
StartOutcome startInstaller(int mode)
{
    std::function<Job*(int)> factory;
    {
        std::lock_guard guard(steps().mutex);
        factory = steps().installerFactory;
    }
    JobPool* pool = Process::jobPool;
    if (factory && pool) {
        if (Job* job = factory(mode)) {
            pool->post(job);
            return StartOutcome::Installer;
        }
    }
    if (mode == 6)
        showMessage("Nimbrel", "This build of Nimbrel cannot uninstall itself yet.");
    else
        showMessage("Nimbrel", notInstalledText);
    quit(QuitScope::Full);
    return StartOutcome::Quitting;
}

}

void addStartStep(StartStep step, std::function<void()> action)
{
    std::lock_guard guard(steps().mutex);
    steps().start[step].push_back(std::move(action));
}

void addQuitStep(QuitStep step, std::function<void()> action)
{
    std::lock_guard guard(steps().mutex);
    steps().quit[step].push_back(std::move(action));
}

void setInstallerFactory(std::function<Job*(int mode)> factory)
{
    std::lock_guard guard(steps().mutex);
    steps().installerFactory = std::move(factory);
}

bool hasInstaller()
{
    std::lock_guard guard(steps().mutex);
    return static_cast<bool>(steps().installerFactory);
}

StartOutcome start()
{
    // The pool and the ticker come before the installation state is known, so that an
    // installer has a pool to run on.
    auto* pool = new JobPool(2);
    for (JobKind kind : { JobKind::Background, JobKind::Background, JobKind::Ticker, JobKind::Idle,
             JobKind::FolderWatch, JobKind::FolderWatch, JobKind::Script, JobKind::Download })
        pool->addThread(kind);
    Process::jobPool = pool;

    auto* ticker = new Ticker;
    Process::ticker = ticker;
    pool->post(ticker);

    // The installation state, which also reads the root folder.
    Process::setRootFolder(registryReadText(nimbrelRegistryKey, "RootDir").value_or(""));
    if (!Process::rootFolder().empty() && ::chdir(Process::rootFolder().c_str()) != 0)
        notice("the root folder \"" + Process::rootFolder() + "\" cannot be entered");
    std::optional<std::string> build = registryRead(nimbrelRegistryKey, "Build");
    std::optional<std::string_view> buildText;
    if (build)
        buildText = *build;
    InstallationState state = decideInstallationState(commandLineHasSwitch("/UNINSTALL"), buildText);
    switch (state) {
    case InstallationState::Normal:
        break;
    case InstallationState::NewerVersionPresent:
        showMessage(newerVersionCaption, newerVersionText);
        quit(QuitScope::Full);
        return StartOutcome::Quitting;
    case InstallationState::Uninstallation:
    case InstallationState::Upgrade:
    case InstallationState::NewInstallation:
        return startInstaller(installerMode(state));
    }

    // A Tesk file named on the command line joins the Tesk folder before the collection
    // scans it.
    importTeskFile(commandLineText(), Process::rootFolder());

    // Requests that hang are cut by the watchdog from here on.
    auto* watchdog = new RequestWatchdog;
    Process::requestWatchdog = watchdog;
    pool->post(watchdog);

    // The services the Application reads from: its settings, the download cache, the skins.
    runStartSteps(StartStep::Settings);
    runStartSteps(StartStep::DownloadCache);
    runStartSteps(StartStep::Skins);

    // The Application, read from the settings, with its windows, then ticking.
    auto* application = new Application;
    Process::application = application;
    runStartSteps(StartStep::ApplicationSettings);
    application->applyStartSettings(pool, currentTime());
    runStartSteps(StartStep::ApplicationWindows);
    if (ApplicationWindows* windows = application->windows())
        windows->showOnline(application->online());
    ticker->add(application);

    // The Tesks last: they need the settings, the cache and the Application's windows.
    runStartSteps(StartStep::Collection);
    return isQuitting() ? StartOutcome::Quitting : StartOutcome::Normal;
}

bool isQuitting()
{
    return s_quitStarted;
}

void quit(QuitScope scope)
{
    if (scope == QuitScope::Full) {
        if (s_quitStarted.exchange(true))
            return;
        Process::closing = true;
        if (Application* application = Process::application; application && application->windows())
            runOnUserInterfaceThread([application] { application->windows()->setTrayBusy(); });
        Process::shuttingDown = true;
        runQuitSteps(QuitStep::CloseSettings);
        // The guard object lives until the process ends; releasing it lets a new start take over.
        if (SingleInstanceGuard* guard = Process::instanceGuard)
            guard->release();
        if (Dispatcher* dispatcher = Process::dispatcher) {
            if (Application* application = Process::application)
                dispatcher->post([application] { application->minimise(false); });
            dispatcher->postQuitPhaseTwo();
            return;
        }
        if (Application* application = Process::application)
            application->minimise(false);
    }

    // Phase two, on the user-interface thread.
    if (s_phaseTwoDone.exchange(true))
        return;
    if (Ticker* ticker = Process::ticker)
        ticker->stop();
    if (Dispatcher* dispatcher = Process::dispatcher)
        dispatcher->postEndLoop(0);
    if (Application* application = Process::application; application && application->windows())
        application->windows()->removeTrayIcon();
}

void relaunch()
{
    std::string root = Process::rootFolder();
    if (!root.empty()) {
        std::string program = root + "/" + std::string(programName);
        if (Dispatcher* dispatcher = Process::dispatcher)
            dispatcher->postReleaseInstance();
        while (SingleInstanceGuard* guard = Process::instanceGuard) {
            if (!guard->isHeld())
                break;
            if (Dispatcher* dispatcher = Process::dispatcher; !dispatcher || dispatcher->isClosed())
                break; // nobody is left to release it
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The new process starts its own session, so it outlives this one.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        char* argv[] = { program.data(), nullptr };
        pid_t child = 0;
        if (posix_spawn(&child, program.c_str(), nullptr, &attributes, argv, environ) != 0)
            notice("cannot start \"" + program + "\"");
        posix_spawnattr_destroy(&attributes);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    quit(QuitScope::Full);
}

void handleInstanceRequest(int code)
{
    Application* application = Process::application;
    if (code != static_cast<int>(InstanceRequest::Uninstall)
        && code != static_cast<int>(InstanceRequest::Show))
        return;
    // An instance still starting, or one that runs only the installer, has no Application to
    // act on; the request is dropped.
    if (!application || isQuitting()) {
        notice("a request of a second start (" + std::to_string(code)
            + ") was dropped: this instance has no application running");
        return;
    }
    if (code == static_cast<int>(InstanceRequest::Uninstall)) {
        if (!hasInstaller()) {
            notice("uninstall request received, but this build cannot uninstall itself yet");
            return;
        }
        Process::uninstalling = true;
        application->minimise(true);
        startInstaller(6);
        return;
    }
    if (!application->windows())
        notice("show request received; there is no window to show yet");
    if (application->isMinimised())
        application->restore(true);
    application->bringToFront(false);
}

void runExitSteps()
{
    runQuitSteps(QuitStep::BeforeExit);
}

void resetLifecycleForTests()
{
    std::lock_guard guard(steps().mutex);
    steps().start.clear();
    steps().quit.clear();
    steps().installerFactory = nullptr;
    s_quitStarted = false;
    s_phaseTwoDone = false;
}
