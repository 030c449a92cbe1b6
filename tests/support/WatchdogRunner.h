#pragma once

#include "net/HttpWatch.h"

#include <memory>

class Workers;

// Runs a request watchdog on a worker pool of its own, joined by the requests of the HTTP
// clients made with its watch, as the start sequence joins them; stopped when the object goes.
class WatchdogRunner
{
public:
    WatchdogRunner();
    ~WatchdogRunner();

    WatchdogRunner(const WatchdogRunner&) = delete;
    WatchdogRunner& operator=(const WatchdogRunner&) = delete;

    // What an HTTP client is given so that the watchdog cuts its requests.
    HttpWatch& watch() { return m_watch; }

private:
    HttpWatch m_watch;
    std::unique_ptr<Workers> m_workers;
};
