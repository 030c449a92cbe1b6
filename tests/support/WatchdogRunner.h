#pragma once

#include <memory>

class JobPool;
class RequestWatchdog;

// Runs a request watchdog on a worker pool of its own and makes it the process's watchdog,
// as the start sequence does; undone when the object goes.
class WatchdogRunner
{
public:
    WatchdogRunner();
    ~WatchdogRunner();

    WatchdogRunner(const WatchdogRunner&) = delete;
    WatchdogRunner& operator=(const WatchdogRunner&) = delete;

private:
    std::unique_ptr<JobPool> m_pool;
    std::unique_ptr<RequestWatchdog> m_watchdog;
};
