/*
 * Gives a worker pool with one Background kind and m_watch as its only watchdog client, then
 * starts the request watchdog.
 */
#include "support/WatchdogRunner.h"

#include "core/Workers.h"

WatchdogRunner::WatchdogRunner()
    : m_workers(std::make_unique<Workers>(
        std::vector<JobKind> { JobKind::Background }, std::vector<WatchdogClient*> { &m_watch }))
{
    m_workers->startRequestWatchdog();
}

WatchdogRunner::~WatchdogRunner() = default;
