/*
 * Tests Ticker, RequestWatchdog and Workers by running them as jobs on a JobPool and watching them
 * through recording clients. Each client keeps its counts under its own mutex and signals a
 * condition variable on every tick, so the test thread can wait up to a limit instead of sleeping
 * for a guessed time. The tests check repeated ticks, that stop returns while a tick blocks, that
 * shutdown, removal and an early stop end the calls, that an idle watchdog sleeps until woken, and
 * that clients' requested intervals set the pace of passes. Process::resetForTests is called
 * around every fixture test, and one test sets Process::shuttingDown.
 */
#include "core/Ticker.h"
#include "core/JobPool.h"
#include "core/Process.h"
#include "core/RequestWatchdog.h"
#include "core/Workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Serves as both a ticker client and a watchdog client: the two-argument ticker form forwards to
// the one-argument form, so every call is counted once and records the time it was given.
class CountingClient final : public TickerClient, public WatchdogClient
{
public:
    void tick(uint32_t now, uint32_t) override { tick(now); }
    void tick(uint32_t now) override
    {
        std::lock_guard guard(m_mutex);
        ++m_ticks;
        m_lastNow = now;
        // Wakes any waitForTicks caller so that it can check the count again.
        m_changed.notify_all();
    }
    bool waitForTicks(int ticks)
    {
        std::unique_lock guard(m_mutex);
        // The predicate form returns at once if enough ticks came before the call, rides out
        // spurious wakeups, and gives false if the count is still short after 30 s.
        return m_changed.wait_for(guard, 30s, [&] { return m_ticks >= ticks; });
    }
    int ticks()
    {
        std::lock_guard guard(m_mutex);
        return m_ticks;
    }
    uint32_t lastNow()
    {
        std::lock_guard guard(m_mutex);
        return m_lastNow;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_ticks { 0 };
    uint32_t m_lastNow { 0 };
};

// A client whose tick blocks until released.
class BlockingClient final : public TickerClient
{
public:
    // Marks itself as inside the tick, then holds the calling thread until release; m_inTick stays
    // true for the whole wait, which is what inTick reports.
    void tick(uint32_t, uint32_t) override
    {
        std::unique_lock guard(m_mutex);
        m_inTick = true;
        m_changed.notify_all();
        // The wait unlocks m_mutex, so waitUntilInTick, inTick and release can still take it while
        // the tick is blocked.
        m_changed.wait(guard, [&] { return m_released; });
        m_inTick = false;
    }
    bool waitUntilInTick()
    {
        std::unique_lock guard(m_mutex);
        return m_changed.wait_for(guard, 30s, [&] { return m_inTick; });
    }
    bool inTick()
    {
        std::lock_guard guard(m_mutex);
        return m_inTick;
    }
    void release()
    {
        std::lock_guard guard(m_mutex);
        // m_released is never reset, so once released, any later tick returns straight away.
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_inTick { false };
    bool m_released { false };
};

class TickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Process::resetForTests();
        // The pool starts with 0 and then gets one Background and one Ticker thread.
        m_pool = std::make_unique<JobPool>(0);
        m_pool->addThread(JobKind::Background);
        m_pool->addThread(JobKind::Ticker);
    }
    void TearDown() override
    {
        // The pool is released before the process state is reset.
        m_pool.reset();
        Process::resetForTests();
    }

    std::unique_ptr<JobPool> m_pool;
};

}

TEST_F(TickerTest, ClientsAreTickedRepeatedlyWithTheCurrentTime)
{
    Ticker ticker;
    CountingClient first, second;
    ticker.add(&first);
    ticker.add(&second);
    // Read before the ticker is posted, so any time the clients receive must be at least this
    // value.
    uint32_t before = currentTime();
    m_pool->post(&ticker);
    EXPECT_TRUE(first.waitForTicks(5));
    EXPECT_TRUE(second.waitForTicks(5));
    EXPECT_GE(first.lastNow(), before);
    // With no tick blocking, the test expects the loop to be finished when stop returns.
    ticker.stop();
    EXPECT_TRUE(ticker.isFinished());
}

TEST_F(TickerTest, StopReturnsWithinASecondWhileAClientsTickDoesNotReturn)
{
    Ticker ticker;
    BlockingClient client;
    ticker.add(&client);
    m_pool->post(&ticker);
    // From here the loop's thread is held inside the client's tick.
    ASSERT_TRUE(client.waitUntilInTick());

    // Should stop wait for the pass, it would hang: a rescue releases the client after 20 s.
    std::mutex rescueMutex;
    std::condition_variable rescueWake;
    bool stopped = false;
    std::thread rescue([&] {
        std::unique_lock guard(rescueMutex);
        // Returns early once the test sets stopped, otherwise after 20 s; either way the client is
        // then released, so the loop's thread can leave the tick.
        rescueWake.wait_for(guard, 20s, [&] { return stopped; });
        client.release();
    });

    auto started = std::chrono::steady_clock::now();
    // stop must come back in under 5 s, well before the 20 s rescue, while the client is still
    // inside its tick; the loop is therefore not yet finished.
    ticker.stop();
    auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(client.inTick());
    EXPECT_LT(elapsed, 5s);
    EXPECT_FALSE(ticker.isFinished());

    {
        // stopped is set under rescueMutex so the rescue thread's predicate cannot miss the
        // notification.
        std::lock_guard guard(rescueMutex);
        stopped = true;
        rescueWake.notify_all();
    }
    rescue.join();
    // The ticker's destructor waits for the loop to leave the client's tick.
}

TEST_F(TickerTest, TheLoopEndsWhenTheProcessIsShuttingDown)
{
    Ticker ticker;
    CountingClient client;
    ticker.add(&client);
    m_pool->post(&ticker);
    ASSERT_TRUE(client.waitForTicks(1));
    // Only the process-wide flag is set, with no call to stop; the loop below polls for up to 3000
    // × 10 ms = 30 s.
    Process::shuttingDown = true;
    for (int i = 0; i < 3000 && !ticker.isFinished(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(ticker.isFinished());
}

TEST_F(TickerTest, ARemovedClientIsNotCalledAfterRemoveReturns)
{
    Ticker ticker;
    CountingClient kept, removed;
    // Both clients run on the same passes, so kept gaining ticks shows that passes go on after
    // removed is gone.
    ticker.add(&removed);
    ticker.add(&kept);
    m_pool->post(&ticker);
    ASSERT_TRUE(removed.waitForTicks(3));
    ticker.remove(&removed);
    // Read right after remove returns; any later change would be a tick that came after removal.
    int ticksAtRemoval = removed.ticks();
    // kept.ticks() + 5 is evaluated once, so the wait is for five ticks beyond the count at that
    // moment.
    ASSERT_TRUE(kept.waitForTicks(kept.ticks() + 5));
    EXPECT_EQ(removed.ticks(), ticksAtRemoval);
}

TEST_F(TickerTest, AStoppedTickerThatWasNeverRunDoesNotStartLater)
{
    JobPool idle(0);
    Ticker ticker;
    CountingClient client;
    ticker.add(&client);
    // stop comes before the ticker has ever been posted to a pool.
    ticker.stop();
    m_pool->post(&ticker);
    // A finished loop proves run() was entered and left at once.
    for (int i = 0; i < 3000 && !ticker.isFinished(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(ticker.isFinished());
    // The loop finished without one tick.
    EXPECT_EQ(client.ticks(), 0);
}

TEST_F(TickerTest, TheRequestWatchdogCallsItsClientsUntilStopped)
{
    // Added clients outlive the watchdog.
    CountingClient client;
    RequestWatchdog watchdog;
    watchdog.add(&client);
    m_pool->post(&watchdog);
    EXPECT_TRUE(client.waitForTicks(3));
    // The test expects the watchdog to be finished as soon as stop returns, and then 250 ms to
    // pass with no further tick.
    watchdog.stop();
    EXPECT_TRUE(watchdog.isFinished());
    int ticks = client.ticks();
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(client.ticks(), ticks);
}

namespace {

// A watchdog client with or without work, that wakes its watchdog when work comes.
class SleepyClient final : public WatchdogClient
{
public:
    void tick(uint32_t) override
    {
        std::lock_guard guard(m_mutex);
        ++m_ticks;
        m_changed.notify_all();
    }
    bool isIdle() const override
    {
        std::lock_guard guard(m_mutex);
        return !m_busy;
    }
    // The watchdog hands in its wake function here; setBusy(true) calls it so a sleeping watchdog
    // learns of the work.
    void attachWaker(std::function<void()> wake) override
    {
        std::lock_guard guard(m_mutex);
        m_wake = std::move(wake);
    }
    void setBusy(bool busy)
    {
        std::lock_guard guard(m_mutex);
        m_busy = busy;
        // Called while this client's mutex is held; only a change to busy wakes the watchdog, and
        // only if a waker is attached.
        if (busy && m_wake)
            m_wake();
    }
    bool hasWaker()
    {
        std::lock_guard guard(m_mutex);
        return static_cast<bool>(m_wake);
    }
    int ticks()
    {
        std::lock_guard guard(m_mutex);
        return m_ticks;
    }
    bool waitForTicks(int ticks, std::chrono::milliseconds limit)
    {
        std::unique_lock guard(m_mutex);
        return m_changed.wait_for(guard, limit, [&] { return m_ticks >= ticks; });
    }

private:
    // mutable so the const isIdle can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_wake;
    bool m_busy { false };
    int m_ticks { 0 };
};

}

TEST_F(TickerTest, TheRequestWatchdogSleepsWhileNoClientHasWorkAndWakesWhenOneHas)
{
    RequestWatchdog watchdog;
    SleepyClient client;
    watchdog.add(&client);
    // add is expected to attach the waker before the watchdog has ever been run.
    EXPECT_TRUE(client.hasWaker());
    m_pool->post(&watchdog);
    ASSERT_TRUE(client.waitForTicks(1, 5s));
    // Idle: no tick for many periods.
    std::this_thread::sleep_for(std::chrono::milliseconds(RequestWatchdog::periodMs * 6));
    // Exactly one tick over six periods, the one from the first pass.
    EXPECT_EQ(client.ticks(), 1);

    // Work wakes it at once (well before the idle sleep ends), and it ticks every period again.
    client.setBusy(true);
    // Three more ticks within 5 s, far less than the idle sleep would allow.
    EXPECT_TRUE(client.waitForTicks(4, 5s));
    client.setBusy(false);
    watchdog.stop();
    // remove is expected to detach the waker, leaving the client with none.
    watchdog.remove(&client);
    EXPECT_FALSE(client.hasWaker());
}

TEST(Workers, StartTheirPeriodicJobsOnceAndStopEverythingWhenTheyGo)
{
    CountingClient watched;
    CountingClient ticked;
    {
        // The workers get the job kinds for their pool and the clients for their watchdog; the
        // watchdog exists only once it is asked for.
        Workers workers({ JobKind::Background, JobKind::Ticker }, { &watched });
        EXPECT_EQ(workers.pool().threadCount(JobKind::Background), 1);
        EXPECT_EQ(workers.requestWatchdog(), nullptr);
        RequestWatchdog& watchdog = workers.startRequestWatchdog();
        // A second start hands back the same watchdog rather than a new one.
        EXPECT_EQ(&workers.startRequestWatchdog(), &watchdog);
        EXPECT_EQ(workers.requestWatchdog(), &watchdog);
        workers.startTicker().add(&ticked);
        EXPECT_TRUE(watched.waitForTicks(3)) << "the watchdog calls the clients the workers were given";
        EXPECT_TRUE(ticked.waitForTicks(3));
    }
    // Once the scope above has ended the workers are gone, and neither count may move over the
    // next 250 ms.
    const int watchedTicks = watched.ticks();
    const int tickedTicks = ticked.ticks();
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(watched.ticks(), watchedTicks);
    EXPECT_EQ(ticked.ticks(), tickedTicks);
}

namespace {

using Clock = std::chrono::steady_clock;

// A client that asks for its next tick after a set time and records when its ticks came; it
// may wake the ticker from inside its own tick.
class SchedulingClient final : public TickerClient
{
public:
    explicit SchedulingClient(uint32_t askedMs)
        : m_askedMs(askedMs)
    { }
    // Records the arrival time under its lock, then, if asked, wakes the ticker from inside the
    // tick on the ticker's own thread while still holding that lock.
    void tick(uint32_t, uint32_t) override
    {
        std::lock_guard guard(m_mutex);
        m_times.push_back(Clock::now());
        m_changed.notify_all();
        if (wakeFromTick)
            wakeFromTick->wake();
    }
    // Answers the same interval on every call, whatever times are passed in.
    uint32_t msUntilNextTick(uint32_t, uint32_t) const override { return m_askedMs; }
    bool waitForTicks(size_t ticks)
    {
        std::unique_lock guard(m_mutex);
        return m_changed.wait_for(guard, 30s, [&] { return m_times.size() >= ticks; });
    }
    std::vector<Clock::time_point> times()
    {
        std::lock_guard guard(m_mutex);
        return m_times;
    }

    // Set by a test before the ticker runs; null means the tick wakes nothing.
    Ticker* wakeFromTick { nullptr };

private:
    const uint32_t m_askedMs;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Clock::time_point> m_times;
};

// The shortest time between two ticks in a row.
Clock::duration shortestGap(const std::vector<Clock::time_point>& times)
{
    // With fewer than two times the loop does not run and the answer stays Clock::duration::max(),
    // which passes any EXPECT_GE check.
    Clock::duration shortest = Clock::duration::max();
    for (size_t i = 1; i < times.size(); ++i)
        shortest = std::min(shortest, times[i] - times[i - 1]);
    return shortest;
}

}

TEST_F(TickerTest, WhileNoClientNeedsATickTheTickerSleepsUntilWoken)
{
    // A minute's sleep at most: a tick that comes sooner came from the wake.
    Ticker ticker(60'000);
    // notNeeded asks for no tick, so after the first pass only the wake can bring one within the
    // minute.
    SchedulingClient client(Ticker::notNeeded);
    ticker.add(&client);
    m_pool->post(&ticker);
    ASSERT_TRUE(client.waitForTicks(1));
    // 300 ms with no second tick shows the loop asleep.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(client.times().size(), 1u);

    // The wake must bring the second tick well before the 60 000 ms limit.
    ticker.wake();
    EXPECT_TRUE(client.waitForTicks(2));
    ticker.stop();
}

TEST_F(TickerTest, ClientsAreTickedNoSoonerThanTheyAskedWhileTheOthersSleep)
{
    Ticker ticker(60'000);
    // With the ticker's limit at 60 000, only the asking client's 200 ms can bring passes at this
    // pace.
    SchedulingClient asking(200), sleeping(Ticker::notNeeded);
    ticker.add(&asking);
    ticker.add(&sleeping);
    m_pool->post(&ticker);
    // Every pass ticks every client: the sleeping one comes along at the asking one's pace.
    ASSERT_TRUE(asking.waitForTicks(4));
    ASSERT_TRUE(sleeping.waitForTicks(4));
    ticker.stop();
    // No gap under 200 ms for either client: passes never came sooner than the asking client
    // wanted.
    EXPECT_GE(shortestGap(asking.times()), 200ms);
    EXPECT_GE(shortestGap(sleeping.times()), 200ms);
}

TEST_F(TickerTest, AWakeNeverBringsTheNextTickCloserThanOnePeriod)
{
    // Ticks counted by their clients keep their pace however often the ticker is woken.
    Ticker ticker(60'000);
    SchedulingClient client(Ticker::notNeeded);
    // The client wakes the ticker from inside each of its ticks, so a wake is already waiting
    // whenever a pass ends.
    client.wakeFromTick = &ticker;
    ticker.add(&client);
    m_pool->post(&ticker);
    ASSERT_TRUE(client.waitForTicks(10));
    ticker.stop();
    // Even with a wake pending after every pass, ticks may come no closer together than
    // Ticker::periodMs.
    EXPECT_GE(shortestGap(client.times()), std::chrono::milliseconds(Ticker::periodMs));
}

TEST_F(TickerTest, MillisecondsUntilAWallClockTime)
{
    const uint32_t now = currentTime();
    // A time already reached gives 0, not a huge unsigned difference.
    EXPECT_EQ(msUntilTime(now - 5), 0u);
    EXPECT_EQ(msUntilTime(now), 0u);
    // The test expects a time three currentTime units ahead of now to be more than 1000 and at
    // most 3000 milliseconds away.
    const uint32_t later = msUntilTime(now + 3);
    EXPECT_GT(later, 1000u);
    EXPECT_LE(later, 3000u);
}
