#pragma once

#include "core/Job.h"
#include "core/PeriodicLoop.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Called on the watchdog thread every 100 ms with the current time in seconds since 1970, as
// long as some client has something to watch.
class WatchdogClient
{
public:
    virtual ~WatchdogClient() = default;
    virtual void tick(uint32_t now) = 0;
    // Whether the client has nothing to watch now; while every client says so, the watchdog
    // sleeps. A client that can be idle keeps the waker it is attached to and calls it (from
    // any thread) when it has something to watch again. Called with the client list held.
    virtual bool isIdle() const { return false; }
    // The watchdog's waker when the client is added, an empty one when it is removed or the
    // watchdog goes.
    virtual void attachWaker(std::function<void()>) { }
};

// The periodic job of kind 2 that lets the HTTP client close timed-out or aborted requests.
// A pass holds the client list while it calls the clients, so a client is never called after
// remove() returns. A client stays alive until it is removed or the watchdog goes. With nothing to watch it sleeps until a client wakes it.
class RequestWatchdog final : public Job
{
public:
    static constexpr int periodMs = 100;
    // The longest sleep while every client is idle; a client's waker cuts it short.
    static constexpr int idleSleepMs = 30'000;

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
    // Ticks the clients; whether every one of them is idle afterwards.
    bool tickClients();

    PeriodicLoop m_loop;
    std::recursive_mutex m_clientsMutex;
    std::vector<WatchdogClient*> m_clients;
};
