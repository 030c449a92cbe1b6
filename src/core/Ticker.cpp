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
    if (m_loop.isLoopThread() || m_calling != client)
        return;
    ++m_removersWaiting;
    m_callEnded.wait(guard, [&] { return m_calling != client; });
    --m_removersWaiting;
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
    // One reading of the clocks serves the whole pass: every client sees the same moment.
    const uint32_t now = currentTime();
    const uint32_t clockMs = clockMilliseconds();
    forEachClient([now, clockMs](TickerClient& client) { client.tick(now, clockMs); });
    // Asked after every client has ticked, so that what one tick changed in another is seen.
    uint32_t wait = m_longestSleepMs;
    forEachClient([&wait, now, clockMs](
                      TickerClient& client) { wait = std::min(wait, client.msUntilNextTick(now, clockMs)); });
    return std::chrono::milliseconds(wait);
}

template <typename Call> void Ticker::forEachClient(Call&& call)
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
        if (m_removersWaiting > 0)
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
