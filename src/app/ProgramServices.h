#pragma once

#include "net/EngineServices.h"
#include "script/DeveloperConsole.h"
#include "script/RefreshTimeLimit.h"
#include "script/RefreshWatcher.h"
#include "script/ScriptServices.h"

#include <atomic>
#include <memory>

class Application;
class ApplicationControl;
class BrowserList;
class DesktopSession;
class Dispatcher;
class DownloadCache;
class HttpClient;
class NetworkSettingsHolder;
class ScriptEngine;
class ImageStore;
class Lifecycle;
class Settings;
class SingleInstanceGuard;
class SkinRegistry;
class TeskCollection;

// The services of one run of the program, filled in by the start steps as they build them and
// handed to what needs them (see main.cpp). Nothing here is owned: each lives until the process
// ends. A pointer stays null until its step has run, or when the run has none (no display).
// The settings and the collection may be read on other threads while the quit forgets them.
struct ProgramServices
{
    Lifecycle& lifecycle;
    Dispatcher& dispatcher;
    SingleInstanceGuard& instanceGuard;
    // The web browsers links open with; the preferences load and store their choice.
    BrowserList& browsers;
    // The connection settings the preferences load and store, read by the HTTP client.
    NetworkSettingsHolder& network;
    // Every request of the run goes through it; its requests join the lifecycle's watchdog.
    const HttpClient& http;
    // The Tesks' scripts evaluate in it; the quit shuts it down.
    ScriptEngine& scriptEngine;
    std::atomic<Settings*> settings { nullptr };
    DownloadCache* downloadCache { nullptr };
    ImageStore* images { nullptr };
    SkinRegistry* skins { nullptr };
    // The Application, once the lifecycle has built it (makeApplication); the lifecycle owns it.
    Application* application { nullptr };
    DesktopSession* desktop { nullptr };
    std::atomic<TeskCollection*> collection { nullptr };
    // Where the Tesks' trace and alert write in developer mode.
    DeveloperConsole console {};
    // The Refresh jobs' time limit the preferences load and store, and what enforces it.
    RefreshTimeLimit refreshTimeLimit {};
    RefreshWatcher refreshWatcher { refreshTimeLimit };

    // The lifecycle's application factory: the program's Application, recorded above, with
    // nothing joined yet.
    std::unique_ptr<ApplicationControl> makeApplication();
    // The workers, the cache and the image store, as the documents and the collection take them.
    EngineServices engine() const;
    // What the Tesks' scripts report to and are limited by.
    ScriptServices scripts();
};
