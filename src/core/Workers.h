#pragma once

#include "core/Job.h"

#include <memory>
#include <vector>

class JobPool;
class RequestWatchdog;
class Ticker;
class WatchdogClient;

// The worker side of a run: the job pool with its threads, and the periodic jobs on it (the
// ticker, the request watchdog). Nimbrel's start sequence and the nimbrel-tesk runner build
// theirs alike through it, and hand the pieces down to what posts jobs or ticks. Any thread.
class Workers final
{
public:
    // A pool with one thread per listed kind (kind 1 threads only as listed). The watchdog
    // clients (the HTTP client's requests) are joined to the request watchdog when it starts.
    explicit Workers(const std::vector<JobKind>& threads, std::vector<WatchdogClient*> watchdogClients = {});
    // Stops the ticker and the watchdog, then the threads; a process that ends with _Exit never
    // gets here, which is fine.
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    JobPool& pool() { return *m_pool; }
    // Null until started.
    Ticker* ticker() const { return m_ticker.get(); }
    RequestWatchdog* requestWatchdog() const { return m_watchdog.get(); }

    // Posts the ticker (kind 4) and the request watchdog (kind 2); each once, later calls answer
    // the running one.
    Ticker& startTicker();
    RequestWatchdog& startRequestWatchdog();

private:
    std::unique_ptr<JobPool> m_pool;
    // Jobs the pool never deletes: they live here, and go after the pool's threads have ended.
    std::unique_ptr<Ticker> m_ticker;
    std::unique_ptr<RequestWatchdog> m_watchdog;
    std::vector<WatchdogClient*> m_watchdogClients;
};
