#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ApplicationControl;
class Dispatcher;
class Job;
class JobPool;
class RequestWatchdog;
class SingleInstanceGuard;
class Ticker;
class UserMessages;
class WatchdogClient;
class Workers;

inline constexpr int exitCodeSecondStart = 1;
inline constexpr int exitCodeForException = 7;

// The places where services join a normal start, in the order they run. Core's own steps (pool,
// ticker, installation state, import, watchdog, building the Application) run between them.
enum class StartStep {
    Settings, // load the preferences file from the root folder
    DownloadCache, // open the download cache in the root folder's "/cache/"
    Skins, // load the skins
    ApplicationSettings, // right after the Application is built: read its keys from the settings
    ApplicationWindows, // the main window, the preferences window and the tray icon
    Collection, // build the Tesk collection and load the Tesks
};

// The places where services join the quit sequence.
enum class QuitStep {
    CloseSettings, // phase one: save (unless uninstalling), delete and forget the settings
    BeforeExit, // after the loop ended, before the process exits (e.g. ending script engines)
};

enum class StartOutcome {
    Normal, // every service is running
    Installer, // the installer job drives the rest of the run
    Quitting, // the start ended in the quit sequence
};

enum class QuitScope {
    Full, // any thread: phase one, then phase two on the user-interface thread
    PhaseTwo, // the user-interface thread: stop the ticker and end the loop
};

// How a run starts and ends: the start sequence, the quit sequence in two phases, the relaunch,
// and the requests of a second start. One per run, built by the entry point, which registers
// the services at their places, one line each:
//
//     lifecycle.addStartStep(StartStep::Settings, [&] { settings = ...; });
//     lifecycle.addQuitStep(QuitStep::CloseSettings, [&] { ... });
//
// The start builds the workers (pool, ticker, request watchdog), reads the root folder and
// builds the Application with the factory it was given; the steps reach them through the
// getters. Nothing built here is
// deleted before the lifecycle, and the entry point never deletes it: the process ends with
// _Exit around the worker threads.
class Lifecycle final
{
public:
    // The dispatcher carries the quit's second phase and the relaunch's release of the guard to
    // the user-interface thread; without one (a test) they run on the caller. The guard is
    // released by the quit. Both must outlive the lifecycle. The watchdog clients join the
    // request watchdog when it starts. What the start cannot do is told through the messages
    // (null: standard error only), which outlive the lifecycle.
    Lifecycle(Dispatcher*, SingleInstanceGuard*, std::vector<WatchdogClient*> watchdogClients = {},
        const UserMessages* messages = nullptr);
    // Stops the workers first (the Application ticks on them), then frees what start built.
    ~Lifecycle();
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    void addStartStep(StartStep step, std::function<void()> action);
    void addQuitStep(QuitStep step, std::function<void()> action);

    // Makes the installer job for a mode (1 new installation, 3 upgrade, 6 uninstallation).
    // Until an installer is set, a start that needs one says so and quits.
    void setInstallerFactory(std::function<Job*(int mode)> factory);
    bool hasInstaller() const;

    // Makes the Application when the start gets there (after the Skins steps). Without a
    // factory the run has no Application: the requests of a second start are dropped.
    void setApplicationFactory(std::function<std::unique_ptr<ApplicationControl>()> factory);

    // The start sequence; run once by the entry point on the user-interface thread.
    StartOutcome start();

    // The quit sequence; a second full quit while one runs does nothing.
    void quit(QuitScope scope = QuitScope::Full);
    bool isQuitting() const { return m_quitStarted; }

    // Run on a worker thread: waits until the instance is released, starts the installed program
    // (root folder + "/nimbrel") and quits.
    void relaunch();

    // A request of a second start, on the user-interface thread (1416 uninstall, 1419 show).
    void handleInstanceRequest(int code);

    // The QuitStep::BeforeExit steps; run by the entry point once the loop has ended.
    void runExitSteps();

    // What the start built; null (empty) before it got there.
    JobPool* jobPool() const;
    Ticker* ticker() const;
    RequestWatchdog* requestWatchdog() const;
    ApplicationControl* application() const { return m_application.get(); }
    // The installation folder ("RootDir"), without a trailing "/"; read by start.
    const std::string& rootFolder() const { return m_rootFolder; }
    void setRootFolder(std::string folder);
    // The run's messages to the user, as given; null when none was.
    const UserMessages* messages() const { return m_messages; }

private:
    void runStartSteps(StartStep step);
    void runQuitSteps(QuitStep step);
    StartOutcome startInstaller(int mode);
    void startApplication(JobPool* pool, Ticker* ticker);
    void showMessage(std::string_view caption, std::string_view text) const;

    Dispatcher* m_dispatcher;
    SingleInstanceGuard* m_guard;
    std::vector<WatchdogClient*> m_watchdogClients;
    const UserMessages* m_messages;

    mutable std::mutex m_stepsMutex;
    std::map<StartStep, std::vector<std::function<void()>>> m_startSteps;
    std::map<QuitStep, std::vector<std::function<void()>>> m_quitSteps;
    std::function<Job*(int)> m_installerFactory;
    std::function<std::unique_ptr<ApplicationControl>()> m_applicationFactory;

    std::string m_rootFolder;
    // The Application goes after the workers: its tick runs on the ticker thread.
    std::unique_ptr<ApplicationControl> m_application;
    std::unique_ptr<Workers> m_workers;
    std::atomic<bool> m_quitStarted { false };
    std::atomic<bool> m_phaseTwoDone { false };
};

// The text shown when no installed build is found and there is no installer yet.
extern const char* const notInstalledText;
