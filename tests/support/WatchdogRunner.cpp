#include "support/WatchdogRunner.h"

#include "core/JobPool.h"
#include "core/Process.h"
#include "core/RequestWatchdog.h"

WatchdogRunner::WatchdogRunner()
    : m_pool(std::make_unique<JobPool>(0))
    , m_watchdog(std::make_unique<RequestWatchdog>())
{
    m_pool->addThread(JobKind::Background);
    m_pool->post(m_watchdog.get());
    Process::requestWatchdog = m_watchdog.get();
}

WatchdogRunner::~WatchdogRunner()
{
    Process::requestWatchdog = nullptr;
    m_watchdog->stop();
    m_pool.reset();
}
