#pragma once

#include <memory>

class Workers;

// Runs a request watchdog on a worker pool of its own, joined by the HTTP client's requests
// as the start sequence joins them; stopped when the object goes.
class WatchdogRunner
{
public:
    WatchdogRunner();
    ~WatchdogRunner();

    WatchdogRunner(const WatchdogRunner&) = delete;
    WatchdogRunner& operator=(const WatchdogRunner&) = delete;

private:
    std::unique_ptr<Workers> m_workers;
};
