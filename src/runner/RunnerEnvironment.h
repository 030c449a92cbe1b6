#pragma once

#include <memory>
#include <optional>
#include <string>

#include "net/EngineServices.h"
#include "net/CurlLoader.h"
#include "net/HttpClient.h"
#include "net/HttpWatch.h"
#include "net/NetworkSettings.h"
#include "script/RefreshTimeLimit.h"
#include "script/RefreshWatcher.h"
#include "script/ScriptEngine.h"
#include "script/ScriptServices.h"

class HttpFailureSink;
class ScriptDiagnostics;
class Settings;
class TeskCollection;
class Workers;

// The process services a run needs, set up as Nimbrel's start sequence sets them up: the job
// pool with its script threads (kind 32), the request watchdog with the HTTP client's requests,
// and a thread for image downloads (icons a Tesk names). There is no window and no ticker; the
// collection is a headless one that holds the collection settings (the age limit of items, ...)
// for the documents, from the preferences file when there is one, and runs no Tesks itself.
class RunnerEnvironment
{
public:
    // Requests connect as the preferences file says (the defaults without one); failed ones go
    // to the sink (null: none), which outlives the environment.
    RunnerEnvironment(int scriptThreads, const Settings*, HttpFailureSink* failures);
    ~RunnerEnvironment();
    RunnerEnvironment(const RunnerEnvironment&) = delete;
    RunnerEnvironment& operator=(const RunnerEnvironment&) = delete;

    // Sends every request of this run through the proxy at the address ("http://host:port",
    // with optional user and password); the preferences file keeps its own. False when the
    // address names no host.
    bool useProxy(const std::string& address);

    // Ends the run's script engine (every context on its own thread) before the process exits.
    void shutDown();

    // Documents join it with setCollection; it must outlive them.
    TeskCollection& collection() { return *m_collection; }
    // What the run's documents are made with: the pool, the watchdog and the HTTP client, no
    // ticker, no cache.
    EngineServices services() const;
    // What the run's scripts are given: its engine, the diagnostics (which outlive the
    // environment) and the watcher of the preferences file's time limit of Refresh jobs.
    ScriptServices scriptServices(ScriptDiagnostics*);

private:
    // Destroyed last, after the workers whose jobs evaluate in it.
    ScriptEngine m_scriptEngine;
    HttpWatch m_httpWatch;
    NetworkSettingsHolder m_network;
    CurlLoader m_curl;
    HttpClient m_http;
    RefreshTimeLimit m_refreshTimeLimit;
    // Outlives the workers: their last jobs unwatch themselves.
    RefreshWatcher m_refreshWatcher { m_refreshTimeLimit };
    std::unique_ptr<Workers> m_workers;
    std::unique_ptr<TeskCollection> m_collection;
};

// The process's peak resident memory so far, in KiB.
long peakResidentKb();
