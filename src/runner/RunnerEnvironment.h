#pragma once

#include <memory>
#include <optional>
#include <string>

class JobPool;
class RequestWatchdog;

// The process services a run needs, set up as Nimbrel's start sequence sets them up: the job
// pool with its script threads (kind 32), the request watchdog, and a thread for image
// downloads (icons a Tesk names). There is no window, no ticker and no collection.
class RunnerEnvironment
{
public:
    explicit RunnerEnvironment(int scriptThreads);
    ~RunnerEnvironment();
    RunnerEnvironment(const RunnerEnvironment&) = delete;
    RunnerEnvironment& operator=(const RunnerEnvironment&) = delete;

    // Sends every request of this run through the proxy at the address ("http://host:port",
    // with optional user and password). False when the address names no host.
    static bool useProxy(const std::string& address);

    // Ends the script engine (every context on its own thread) before the process exits.
    static void shutDown();

private:
    std::unique_ptr<JobPool> m_pool;
    RequestWatchdog* m_watchdog { nullptr };
};

// The process's peak resident memory so far, in KiB.
long peakResidentKb();
