#pragma once

#include "core/Job.h"
#include "core/PeriodicLoop.h"

#include <cstdint>
#include <mutex>
#include <vector>

// Called on the watchdog thread every 100 ms with the current time in seconds since 1970.
class WatchdogClient
{
public:
    virtual ~WatchdogClient() = default;
    virtual void tick(uint32_t now) = 0;
};

// The periodic job of kind 2 that lets the HTTP client close timed-out or aborted requests.
// A pass holds the client list while it calls the clients, so a client is never called after
// remove() returns.
class RequestWatchdog final : public Job
{
public:
    static constexpr int periodMs = 100;

    RequestWatchdog();
    // Waits for a begun loop to end.
    ~RequestWatchdog() override;

    void add(WatchdogClient* client);
    void remove(WatchdogClient* client);

    void begin(WorkerThread&) override;
    void run() override;
    // Ends the loop and waits for it.
    void stop() override;
    JobKind kind() const override { return JobKind::Background; }

    bool isFinished() const;

private:
    void tickClients();

    PeriodicLoop m_loop;
    std::recursive_mutex m_clientsMutex;
    std::vector<WatchdogClient*> m_clients;
};
