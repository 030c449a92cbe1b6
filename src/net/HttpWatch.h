#pragma once

#include "core/RequestWatchdog.h"

#include <functional>
#include <mutex>
#include <vector>

class WatchedRequest;

// The HTTP client's side of the request watchdog: the requests in flight. Every 100 ms the
// RequestWatchdog it was joined to calls tick, which cuts each request that was aborted or has
// waited too long for its response head; with none in flight the watchdog sleeps. Whoever
// builds the watchdog lists this client among its clients (Workers) and gives it to the HTTP
// client; without a watchdog, requests are not cut from outside.
class HttpWatch final : public WatchdogClient
{
public:
    HttpWatch() = default;
    HttpWatch(const HttpWatch&) = delete;
    HttpWatch& operator=(const HttpWatch&) = delete;

    void watch(WatchedRequest&);
    void unwatch(WatchedRequest&);

    void tick(uint32_t now) override;
    // Idle with no request in flight; watching one wakes the watchdog.
    bool isIdle() const override;
    void attachWaker(std::function<void()>) override;

private:
    mutable std::mutex m_mutex;
    std::vector<WatchedRequest*> m_requests;
    std::function<void()> m_wake;
};
