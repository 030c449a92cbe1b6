#pragma once

#include "core/Job.h"
#include "core/PeriodicLoop.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// Called on the ticker thread about every 25 ms. `now` is seconds since 1970, `clockMs` the
// process clock in milliseconds. A tick must stay well under a millisecond; slow work is posted
// as a job instead.
class TickerClient
{
public:
    virtual ~TickerClient() = default;
    virtual void tick(uint32_t now, uint32_t clockMs) = 0;
};

// The periodic job of kind 4 that drives animations, refresh countdowns and timed saving. It
// runs until stop() or until the process is shutting down.
class Ticker final : public Job
{
public:
    static constexpr int periodMs = 25;

    Ticker();
    // Waits for a begun loop to end.
    ~Ticker() override;

    void add(TickerClient* client);
    // After remove returns (on another thread) the client is not called again.
    void remove(TickerClient* client);

    void begin(WorkerThread&) override;
    void run() override;
    // Clears the clients and waits at most one second for the loop to end, even when a client's
    // tick does not return.
    void stop() override;
    JobKind kind() const override { return JobKind::Ticker; }

    bool isFinished() const;

private:
    void tickClients();

    PeriodicLoop m_loop;
    std::mutex m_mutex;
    std::condition_variable m_callEnded;
    std::vector<TickerClient*> m_clients;
    TickerClient* m_calling { nullptr };
};

// Seconds since 1970 and the process clock in milliseconds, as the ticker hands them out.
uint32_t currentTime();
uint32_t clockMilliseconds();
