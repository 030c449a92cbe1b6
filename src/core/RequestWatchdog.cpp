/*
 * Keeps a list of watchdog clients and ticks them from a PeriodicLoop on the job's worker. Each
 * client is given a waker that calls the loop's wake(), so an idle client can end the long idle
 * sleep. m_clientsMutex guards the list both for add() and remove() and for a pass, which holds it
 * while ticking.
 */
#include "core/RequestWatchdog.h"

#include "core/Ticker.h"

#include <algorithm>
#include <chrono>

RequestWatchdog::RequestWatchdog()
    : m_loop(std::chrono::milliseconds(periodMs))
{ }

RequestWatchdog::~RequestWatchdog()
{
    // The loop ends first so no pass runs while the wakers are detached.
    stop();
    std::lock_guard guard(m_clientsMutex);
    for (WatchdogClient* client : m_clients)
        client->attachWaker({});
}

void RequestWatchdog::add(WatchdogClient* client)
{
    if (!client)
        return;
    std::lock_guard guard(m_clientsMutex);
    m_clients.push_back(client);
    client->attachWaker([this] { m_loop.wake(); });
}

void RequestWatchdog::remove(WatchdogClient* client)
{
    std::lock_guard guard(m_clientsMutex);
    // Only a client that was in the list gets its waker cleared.
    if (std::erase(m_clients, client) > 0)
        client->attachWaker({});
}

void RequestWatchdog::begin(WorkerThread&)
{
    m_loop.begin();
}

void RequestWatchdog::run()
{
    // While every client is idle the next pass comes after up to 30000 ms, else after 100.
    m_loop.runScheduled([this] { return std::chrono::milliseconds(tickClients() ? idleSleepMs : periodMs); });
}

bool RequestWatchdog::tickClients()
{
    // The mutex is recursive, so a client may call remove() from its own tick on this thread.
    std::lock_guard guard(m_clientsMutex);
    // Indexing tolerates a client that removes itself during its tick.
    for (size_t i = 0; i < m_clients.size(); ++i) {
        WatchdogClient* client = m_clients[i];
        client->tick(currentTime());
        // With [A, B, C], A removing itself leaves B at index 0, so i steps back (wrapping, since
        // it is unsigned) and B is still ticked.
        if (i < m_clients.size() && m_clients[i] != client)
            --i;
    }
    // An empty list counts as idle, so the watchdog sleeps the long wait.
    return std::all_of(
        m_clients.begin(), m_clients.end(), [](const WatchdogClient* c) { return c->isIdle(); });
}

void RequestWatchdog::stop()
{
    m_loop.stop();
}

bool RequestWatchdog::isFinished() const
{
    return m_loop.isFinished();
}
