#include "core/RequestWatchdog.h"

#include "core/Process.h"
#include "core/Ticker.h"

#include <algorithm>
#include <chrono>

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
    std::lock_guard guard(m_stateMutex);
    m_begun = true;
    m_running = !m_stopped;
    m_finished = false;
    m_threadId = std::this_thread::get_id();
}

void RequestWatchdog::run()
{
    std::unique_lock state(m_stateMutex);
    while (m_running && !Process::shuttingDown) {
        state.unlock();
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
        state.lock();
        m_stateChanged.wait_for(state, std::chrono::milliseconds(periodMs), [this] { return !m_running; });
    }
    m_finished = true;
    m_threadId = {};
    m_stateChanged.notify_all();
}

void RequestWatchdog::stop()
{
    std::unique_lock state(m_stateMutex);
    m_running = false;
    m_stopped = true;
    m_stateChanged.notify_all();
    if (!m_begun || std::this_thread::get_id() == m_threadId)
        return;
    m_stateChanged.wait(state, [this] { return m_finished; });
}

bool RequestWatchdog::isFinished() const
{
    std::lock_guard guard(m_stateMutex);
    return m_finished;
}
