#include "core/Ticker.h"

#include <algorithm>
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

uint32_t msUntilTime(uint32_t time)
{
    using namespace std::chrono;
    const int64_t nowMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t left = int64_t(time) * 1000 - nowMs;
    return left <= 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(left, Ticker::notNeeded - 1));
}

Ticker::Ticker(uint32_t longestSleepMs)
    : m_longestSleepMs(longestSleepMs)
    , m_loop(std::chrono::milliseconds(periodMs))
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
    {
        std::lock_guard guard(m_mutex);
        m_clients.push_back(client);
    }
    wake();
}

void Ticker::remove(TickerClient* client)
{
    std::unique_lock guard(m_mutex);
    std::erase(m_clients, client);
    if (m_loop.isLoopThread())
        return;
    m_callEnded.wait(guard, [&] { return m_calling != client; });
}

void Ticker::wake()
{
    m_loop.wake();
}

void Ticker::begin(WorkerThread&)
{
    m_loop.begin();
}

void Ticker::run()
{
    m_loop.runScheduled([this] { return tickClients(); });
}

std::chrono::milliseconds Ticker::tickClients()
{
    forEachClient([](TickerClient& client) { client.tick(currentTime(), clockMilliseconds()); });
    // Asked after every client has ticked, so that what one tick changed in another is seen.
    uint32_t wait = m_longestSleepMs;
    forEachClient([&wait](TickerClient& client) {
        wait = std::min(wait, client.msUntilNextTick(currentTime(), clockMilliseconds()));
    });
    return std::chrono::milliseconds(wait);
}

void Ticker::forEachClient(const std::function<void(TickerClient&)>& call)
{
    // Clients are read one at a time under the lock and called without it, so that stop()
    // never waits for a slow tick.
    std::unique_lock guard(m_mutex);
    for (size_t i = 0; i < m_clients.size() && m_loop.isRunning(); ++i) {
        TickerClient* client = m_clients[i];
        m_calling = client;
        guard.unlock();
        call(*client);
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
