#include "core/Lifecycle.h"

#include "core/ApplicationControl.h"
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
#include "core/Workers.h"

#include <atomic>
#include <chrono>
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

// The program's threads: two of kind 1 (upgrade checks), two background, the ticker, the idle
// kind, two folder watchers, the first script thread (the scriptthreads setting adds more) and
// the download thread.
const std::vector<JobKind> programThreads = { JobKind::UpgradeCheck, JobKind::UpgradeCheck,
    JobKind::Background, JobKind::Background, JobKind::Ticker, JobKind::Idle, JobKind::FolderWatch,
    JobKind::FolderWatch, JobKind::Script, JobKind::Download };

}

Lifecycle::Lifecycle(
    Dispatcher* dispatcher, SingleInstanceGuard* guard, std::vector<WatchdogClient*> watchdogClients,
    const UserMessages* messages)
    : m_dispatcher(dispatcher)
    , m_guard(guard)
    , m_watchdogClients(std::move(watchdogClients))
    , m_messages(messages)
{ }

void Lifecycle::showMessage(std::string_view caption, std::string_view text) const
{
    if (m_messages)
        m_messages->show(caption, text);
    else
        UserMessages().show(caption, text);
}

Lifecycle::~Lifecycle()
{
    m_workers.reset();
    m_application.reset();
}

JobPool* Lifecycle::jobPool() const
{
    return m_workers ? &m_workers->pool() : nullptr;
}

Ticker* Lifecycle::ticker() const
{
    return m_workers ? m_workers->ticker() : nullptr;
}

RequestWatchdog* Lifecycle::requestWatchdog() const
{
    return m_workers ? m_workers->requestWatchdog() : nullptr;
}

void Lifecycle::setRootFolder(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    m_rootFolder = std::move(folder);
}

void Lifecycle::runStartSteps(StartStep step)
{
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard guard(m_stepsMutex);
        actions = m_startSteps[step];
    }
    for (auto& action : actions)
        action();
}

void Lifecycle::runQuitSteps(QuitStep step)
{
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard guard(m_stepsMutex);
        actions = m_quitSteps[step];
    }
    for (auto& action : actions)
        action();
}

// Posts the installer job for the mode; without an installer, says why nothing can happen.
StartOutcome Lifecycle::startInstaller(int mode)
{
    std::function<Job*(int)> factory;
    {
        std::lock_guard guard(m_stepsMutex);
        factory = m_installerFactory;
    }
    JobPool* pool = jobPool();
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

void Lifecycle::addStartStep(StartStep step, std::function<void()> action)
{
    std::lock_guard guard(m_stepsMutex);
    m_startSteps[step].push_back(std::move(action));
}

void Lifecycle::addQuitStep(QuitStep step, std::function<void()> action)
{
    std::lock_guard guard(m_stepsMutex);
    m_quitSteps[step].push_back(std::move(action));
}

void Lifecycle::setInstallerFactory(std::function<Job*(int mode)> factory)
{
    std::lock_guard guard(m_stepsMutex);
    m_installerFactory = std::move(factory);
}

void Lifecycle::setApplicationFactory(std::function<std::unique_ptr<ApplicationControl>()> factory)
{
    std::lock_guard guard(m_stepsMutex);
    m_applicationFactory = std::move(factory);
}

bool Lifecycle::hasInstaller() const
{
    std::lock_guard guard(m_stepsMutex);
    return static_cast<bool>(m_installerFactory);
}

StartOutcome Lifecycle::start()
{
    // The pool and the ticker come before the installation state is known, so that an
    // installer has a pool to run on.
    m_workers = std::make_unique<Workers>(programThreads, m_watchdogClients);
    JobPool* pool = &m_workers->pool();
    Ticker* ticker = &m_workers->startTicker();

    // The installation state, which also reads the root folder.
    setRootFolder(registryReadText(nimbrelRegistryKey, "RootDir").value_or(""));
    if (!m_rootFolder.empty() && ::chdir(m_rootFolder.c_str()) != 0)
        notice("the root folder \"" + m_rootFolder + "\" cannot be entered");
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
    importTeskFile(commandLineText(), m_rootFolder);

    // Requests that hang are cut by the watchdog from here on.
    m_workers->startRequestWatchdog();

    // The services the Application reads from: its settings, the download cache, the skins.
    runStartSteps(StartStep::Settings);
    runStartSteps(StartStep::DownloadCache);
    runStartSteps(StartStep::Skins);

    startApplication(pool, ticker);

    // The Tesks last: they need the settings, the cache and the Application's windows.
    runStartSteps(StartStep::Collection);
    return isQuitting() ? StartOutcome::Quitting : StartOutcome::Normal;
}

// The Application, read from the settings, with its windows, then ticking.
void Lifecycle::startApplication(JobPool* pool, Ticker* ticker)
{
    std::function<std::unique_ptr<ApplicationControl>()> factory;
    {
        std::lock_guard guard(m_stepsMutex);
        factory = m_applicationFactory;
    }
    if (factory)
        m_application = factory();
    ApplicationControl* application = m_application.get();
    if (application)
        application->setQuitCommand([this] { quit(QuitScope::Full); });
    runStartSteps(StartStep::ApplicationSettings);
    if (application)
        application->applyStartSettings(pool, currentTime());
    runStartSteps(StartStep::ApplicationWindows);
    if (!application)
        return;
    if (ApplicationWindows* windows = application->windows())
        windows->showOnline(application->online());
    ticker->add(application);
}

void Lifecycle::quit(QuitScope scope)
{
    ApplicationControl* application = m_application.get();
    if (scope == QuitScope::Full) {
        if (m_quitStarted.exchange(true))
            return;
        Process::closing = true;
        if (application && application->windows())
            runOnUserInterfaceThread(m_dispatcher, [application] { application->windows()->setTrayBusy(); });
        Process::shuttingDown = true;
        runQuitSteps(QuitStep::CloseSettings);
        // The guard object lives until the process ends; releasing it lets a new start take over.
        if (m_guard)
            m_guard->release();
        if (m_dispatcher) {
            if (application)
                m_dispatcher->post([application] { application->minimise(false); });
            m_dispatcher->post([this] { quit(QuitScope::PhaseTwo); });
            return;
        }
        if (application)
            application->minimise(false);
    }

    // Phase two, on the user-interface thread.
    if (m_phaseTwoDone.exchange(true))
        return;
    if (Ticker* running = ticker())
        running->stop();
    if (m_dispatcher)
        m_dispatcher->postEndLoop(0);
    if (application && application->windows())
        application->windows()->removeTrayIcon();
}

void Lifecycle::relaunch()
{
    std::string root = m_rootFolder;
    if (!root.empty()) {
        std::string program = root + "/" + std::string(programName);
        if (m_dispatcher && m_guard) {
            SingleInstanceGuard* guard = m_guard;
            m_dispatcher->post([guard] { guard->release(); });
        }
        while (m_guard) {
            if (!m_guard->isHeld())
                break;
            if (!m_dispatcher || m_dispatcher->isClosed())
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

void Lifecycle::handleInstanceRequest(int code)
{
    ApplicationControl* application = m_application.get();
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

void Lifecycle::runExitSteps()
{
    runQuitSteps(QuitStep::BeforeExit);
}
