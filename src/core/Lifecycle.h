#pragma once

#include <functional>
#include <string>

class Job;

// How a run starts and ends: the start sequence, the quit sequence in two phases, the relaunch,
// and the requests of a second start. Later services join the start and the quit at fixed
// places, each with one line in main.cpp:
//
//     addStartStep(StartStep::Settings, [] { ... Process::settings = ...; });
//     addQuitStep(QuitStep::CloseSettings, [] { ... });

inline constexpr int exitCodeSecondStart = 1;
inline constexpr int exitCodeForException = 7;

// The places where services join a normal start, in the order they run. Core's own steps (pool,
// ticker, installation state, import, watchdog, building the Application) run between them.
enum class StartStep {
    Settings, // load the preferences file from the root folder (Process::settings)
    DownloadCache, // open the download cache in the root folder's "/cache/"
    Skins, // load the skins
    ApplicationSettings, // right after the Application is built: read its keys from the settings
    ApplicationWindows, // the main window, the preferences window and the tray icon
    Collection, // build the Tesk collection and load the Tesks (Process::collection)
};

// The places where services join the quit sequence.
enum class QuitStep {
    CloseSettings, // phase one: save (unless uninstalling), delete and forget the settings
    BeforeExit, // after the loop ended, before the process exits (e.g. ending script engines)
};

void addStartStep(StartStep step, std::function<void()> action);
void addQuitStep(QuitStep step, std::function<void()> action);

// Makes the installer job for a mode (1 new installation, 3 upgrade, 6 uninstallation). Until an
// installer is set, a start that needs one says so and quits.
void setInstallerFactory(std::function<Job*(int mode)> factory);
bool hasInstaller();

enum class StartOutcome {
    Normal, // every service is running
    Installer, // the installer job drives the rest of the run
    Quitting, // the start ended in the quit sequence
};

// The start sequence; run once by the entry point on the user-interface thread, with the
// dispatcher and the instance guard in Process.
StartOutcome start();

enum class QuitScope {
    Full, // any thread: phase one, then phase two on the user-interface thread
    PhaseTwo, // the user-interface thread: stop the ticker and end the loop
};
// The quit sequence; a second full quit while one runs does nothing.
void quit(QuitScope scope = QuitScope::Full);
bool isQuitting();

// Run on a worker thread: waits until the instance is released, starts the installed program
// (root folder + "/nimbrel") and quits.
void relaunch();

// A request of a second start, on the user-interface thread (1416 uninstall, 1419 show).
void handleInstanceRequest(int code);

// The QuitStep::BeforeExit steps; run by the entry point once the loop has ended.
void runExitSteps();

// The text shown when no installed build is found and there is no installer yet.
extern const char* const notInstalledText;

// Forgets every registered step and the quitting state; for tests.
void resetLifecycleForTests();
