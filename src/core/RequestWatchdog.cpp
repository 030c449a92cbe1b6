#include "core/RequestWatchdog.h"

#include "core/Ticker.h"

#include <algorithm>
#include <chrono>

RequestWatchdog::RequestWatchdog()
    : m_loop(std::chrono::milliseconds(periodMs))
{ }

RequestWatchdog::~RequestWatchdog()
{
    stop();
}

void RequestWatchdog::add(WatchdogClient* client)
{
    if (!client)
        return;
    std::lock_guard guard(m_clientsMutex);
    m_clients.push_back(client);
}

void RequestWatchdog::remove(WatchdogClient* client)
{
    std::lock_guard guard(m_clientsMutex);
    std::erase(m_clients, client);
}

void RequestWatchdog::begin(WorkerThread&)
{
    m_loop.begin();
}

void RequestWatchdog::run()
{
    m_loop.run([this] { tickClients(); });
}

void RequestWatchdog::tickClients()
{
    std::lock_guard guard(m_clientsMutex);
    // Indexing tolerates a client that removes itself during its tick.
    for (size_t i = 0; i < m_clients.size(); ++i) {
        WatchdogClient* client = m_clients[i];
        client->tick(currentTime());
        if (i < m_clients.size() && m_clients[i] != client)
            --i;
    }
}

void RequestWatchdog::stop()
{
    m_loop.stop();
}

bool RequestWatchdog::isFinished() const
{
    return m_loop.isFinished();
}
