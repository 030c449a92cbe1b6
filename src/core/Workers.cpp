/*
 * Owns the job pool and its periodic jobs; each job is made and posted on its first start only,
 * and stopped before the pool goes.
 */
#include "core/Workers.h"

#include "core/JobPool.h"
#include "core/RequestWatchdog.h"
#include "core/Ticker.h"

Workers::Workers(const std::vector<JobKind>& threads, std::vector<WatchdogClient*> watchdogClients)
    : m_pool(std::make_unique<JobPool>(0))
    , m_watchdogClients(std::move(watchdogClients))
{
    for (JobKind kind : threads)
        m_pool->addThread(kind);
}

Workers::~Workers()
{
    // The periodic jobs run until stopped, so they are stopped before the pool is reset.
    if (m_ticker)
        m_ticker->stop();
    if (m_watchdog)
        m_watchdog->stop();
    m_pool.reset();
}

Ticker& Workers::startTicker()
{
    if (!m_ticker) {
        m_ticker = std::make_unique<Ticker>();
        m_pool->post(m_ticker.get());
    }
    return *m_ticker;
}

RequestWatchdog& Workers::startRequestWatchdog()
{
    if (!m_watchdog) {
        m_watchdog = std::make_unique<RequestWatchdog>();
        // The clients given at construction are joined before the watchdog is posted.
        for (WatchdogClient* client : m_watchdogClients)
            m_watchdog->add(client);
        m_pool->post(m_watchdog.get());
    }
    return *m_watchdog;
}
