#include "runner/RunnerEnvironment.h"

#include "core/JobPool.h"
#include "core/Process.h"
#include "core/Workers.h"
#include "docs/TeskCollection.h"
#include "net/UrlParts.h"
#include "prefs/Settings.h"
#include "script/ScriptEngine.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The watchdog holds one background thread for good; the second serves other background work
// (saving, disposal) as in Nimbrel.
std::vector<JobKind> runnerThreads(int scriptThreads)
{
    std::vector<JobKind> threads { JobKind::Background, JobKind::Background, JobKind::Download };
    threads.insert(threads.end(), static_cast<size_t>(std::max(scriptThreads, 0)), JobKind::Script);
    return threads;
}

}

RunnerEnvironment::RunnerEnvironment(int scriptThreads, const Settings* settings, HttpFailureSink* failures)
    : m_network(settings ? settings->fileNetwork() : NetworkSettings {})
    , m_http(&m_curl, &m_httpWatch, failures, &m_network)
    , m_refreshTimeLimit(settings ? settings->fileRefreshTimeLimit() : RefreshTimeLimit::defaultSeconds)
    , m_workers(std::make_unique<Workers>(
          runnerThreads(scriptThreads), std::vector<WatchdogClient*> { &m_httpWatch }))
{
    m_workers->startRequestWatchdog();
    m_collection = std::make_unique<TeskCollection>(
        nullptr, std::string(), nullptr, RefreshRunnerFactory {}, services());
    if (settings)
        settings->readCollectionKeys(m_collection->settings());
}

// The collection goes before the workers its documents posted to.
RunnerEnvironment::~RunnerEnvironment()
{
    m_collection.reset();
    m_workers.reset();
}

EngineServices RunnerEnvironment::services() const
{
    EngineServices services;
    services.jobPool = &m_workers->pool();
    services.requestWatchdog = m_workers->requestWatchdog();
    services.http = &m_http;
    return services;
}

ScriptServices RunnerEnvironment::scriptServices(ScriptDiagnostics* diagnostics)
{
    ScriptServices services;
    services.engine = &m_scriptEngine;
    services.diagnostics = diagnostics;
    services.refreshWatcher = &m_refreshWatcher;
    return services;
}

bool RunnerEnvironment::useProxy(const std::string& address)
{
    UrlParts parts;
    if (!parseUrl(address, parts) || !parts.host || parts.host->empty())
        return false;
    NetworkSettings settings = m_network.current();
    settings.mode = ConnectionMode::NamedProxy;
    UrlParts server;
    server.scheme = parts.scheme;
    server.host = parts.host;
    settings.proxyAddress = urlToText(server);
    settings.proxyPort = static_cast<uint16_t>(parts.port);
    settings.proxyAuthentication = parts.user && !parts.user->empty();
    settings.proxyUser = parts.user.value_or(std::string());
    settings.proxyPassword = parts.password.value_or(std::string());
    m_network.setCurrent(std::move(settings));
    return true;
}

void RunnerEnvironment::shutDown()
{
    Process::closing = true;
    Process::shuttingDown = true;
    m_scriptEngine.shutDown();
}

long peakResidentKb()
{
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long peak = -1;
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                peak = std::strtol(line + 6, nullptr, 10);
                break;
            }
        }
        std::fclose(status);
        if (peak >= 0)
            return peak;
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
