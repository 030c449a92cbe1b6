#pragma once

#include "core/Job.h"
#include "core/PeriodicLoop.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// Called on the ticker thread about every 25 ms while any client needs it. `now` is seconds
// since 1970, `clockMs` the process clock in milliseconds. A tick must stay well under a
// millisecond; slow work is posted as a job instead.
class TickerClient
{
public:
    virtual ~TickerClient() = default;
    virtual void tick(uint32_t now, uint32_t clockMs) = 0;
    // Asked on the ticker thread after every pass: how many milliseconds may go by before the
    // client needs its next tick. 0 asks for the next regular tick, Ticker::notNeeded for none.
    // A client that answers more than 0 calls Ticker::wake when something it ticks for changes.
    virtual uint32_t msUntilNextTick(uint32_t /*now*/, uint32_t /*clockMs*/) const { return 0; }
};

// The periodic job of kind 4 that drives animations, refresh countdowns and timed saving. It
// runs until stop() or until the process is shutting down. A pass ticks every client; while no
// client needs the next regular tick it sleeps until the earliest time one asked for, a second
// at most, or until woken.
class Ticker final : public Job
{
public:
    static constexpr int periodMs = 25;
    static constexpr uint32_t notNeeded = UINT32_MAX;
    // Even when nobody asks, a pass comes every second: a wall clock set forward is noticed.
    static constexpr uint32_t defaultLongestSleepMs = 1000;

    // Tests give a longer sleep, so that a missing wake shows.
    explicit Ticker(uint32_t longestSleepMs = defaultLongestSleepMs);
    // Waits for a begun loop to end.
    ~Ticker() override;

    void add(TickerClient* client);
    // After remove returns (on another thread) the client is not called again.
    void remove(TickerClient* client);

    // Something a sleeping client ticks for has changed: the next pass comes at the next regular
    // tick. Any thread.
    void wake();

    void begin(WorkerThread&) override;
    void run() override;
    // Clears the clients and waits at most one second for the loop to end, even when a client's
    // tick does not return.
    void stop() override;
    JobKind kind() const override { return JobKind::Ticker; }

    bool isFinished() const;

private:
    // Ticks every client, then answers how long the loop may wait.
    std::chrono::milliseconds tickClients();
    template <typename Call> void forEachClient(Call&&);

    const uint32_t m_longestSleepMs;
    PeriodicLoop m_loop;
    std::mutex m_mutex;
    std::condition_variable m_callEnded;
    std::vector<TickerClient*> m_clients;
    TickerClient* m_calling { nullptr };
    // Threads in remove() waiting for a call to end: only they need the notification.
    int m_removersWaiting { 0 };
};

// Seconds since 1970 and the process clock in milliseconds, as the ticker hands them out.
uint32_t currentTime();
uint32_t clockMilliseconds();
// Milliseconds from now until the wall clock reaches `time` (seconds since 1970); 0 once it has.
uint32_t msUntilTime(uint32_t time);
