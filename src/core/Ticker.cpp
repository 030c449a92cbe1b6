#include "core/Ticker.h"

#include "core/Process.h"

#include <chrono>
#include <ctime>

using namespace std::chrono_literals;

uint32_t currentTime()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

uint32_t clockMilliseconds()
{
    static const auto s_start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - s_start;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

Ticker::~Ticker()
{
    stop();
    std::unique_lock guard(m_mutex);
    m_changed.wait(guard, [this] { return !m_begun || m_finished; });
}

void Ticker::add(TickerClient* client)
{
    if (!client)
        return;
    std::lock_guard guard(m_mutex);
    m_clients.push_back(client);
}

void Ticker::remove(TickerClient* client)
{
    std::unique_lock guard(m_mutex);
    std::erase(m_clients, client);
    if (std::this_thread::get_id() == m_threadId)
        return;
    m_changed.wait(guard, [&] { return m_calling != client; });
}

void Ticker::begin(WorkerThread&)
{
    std::lock_guard guard(m_mutex);
    m_begun = true;
    m_running = !m_stopped;
    m_finished = false;
    m_threadId = std::this_thread::get_id();
}

void Ticker::run()
{
    std::unique_lock guard(m_mutex);
    while (m_running && !Process::shuttingDown) {
        // Clients are read one at a time under the lock and called without it, so that stop()
        // never waits for a slow tick.
        for (size_t i = 0; m_running && i < m_clients.size(); ++i) {
            TickerClient* client = m_clients[i];
            m_calling = client;
            guard.unlock();
            client->tick(currentTime(), clockMilliseconds());
            guard.lock();
            m_calling = nullptr;
            m_changed.notify_all();
        }
        m_changed.wait_for(guard, std::chrono::milliseconds(periodMs), [this] { return !m_running; });
    }
    m_finished = true;
    m_threadId = {};
    m_changed.notify_all();
}

void Ticker::stop()
{
    std::unique_lock guard(m_mutex);
    m_running = false;
    m_stopped = true;
    m_clients.clear();
    m_changed.notify_all();
    if (!m_begun || std::this_thread::get_id() == m_threadId)
        return;
    m_changed.wait_for(guard, 1s, [this] { return m_finished; });
}

bool Ticker::isFinished() const
{
    std::lock_guard guard(m_mutex);
    return m_finished;
}
