#include "core/Ticker.h"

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

Ticker::Ticker()
    : m_loop(std::chrono::milliseconds(periodMs))
{ }

Ticker::~Ticker()
{
    stop();
    m_loop.waitFinished();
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
    if (m_loop.isLoopThread())
        return;
    m_callEnded.wait(guard, [&] { return m_calling != client; });
}

void Ticker::begin(WorkerThread&)
{
    m_loop.begin();
}

void Ticker::run()
{
    m_loop.run([this] { tickClients(); });
}

void Ticker::tickClients()
{
    // Clients are read one at a time under the lock and called without it, so that stop()
    // never waits for a slow tick.
    std::unique_lock guard(m_mutex);
    for (size_t i = 0; i < m_clients.size() && m_loop.isRunning(); ++i) {
        TickerClient* client = m_clients[i];
        m_calling = client;
        guard.unlock();
        client->tick(currentTime(), clockMilliseconds());
        guard.lock();
        m_calling = nullptr;
        m_callEnded.notify_all();
    }
}

void Ticker::stop()
{
    {
        std::lock_guard guard(m_mutex);
        m_clients.clear();
    }
    m_loop.stop(1s);
}

bool Ticker::isFinished() const
{
    return m_loop.isFinished();
}
