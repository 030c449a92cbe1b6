#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// The life of a periodic job (the ticker, the request watchdog): begun on its worker, it runs a
// pass every period until stop() or until the process shuts down. A stop that comes before the
// job begins keeps the loop from ever running.
class PeriodicLoop
{
public:
    explicit PeriodicLoop(std::chrono::milliseconds period)
        : m_period(period)
    { }
    PeriodicLoop(const PeriodicLoop&) = delete;
    PeriodicLoop& operator=(const PeriodicLoop&) = delete;

    // On the worker, right before run.
    void begin();
    // Calls the pass (without the loop's lock) at once and then every period until stopped.
    void run(const std::function<void()>& pass);
    // The same, but each pass answers how long to wait before the next one (never less than
    // the period); wake() cuts a longer wait short.
    void runScheduled(const std::function<std::chrono::milliseconds()>& pass);
    // The next pass comes one period after the last one began waiting, or at once when that
    // has passed, instead of after the wait the last pass asked for. Any thread.
    void wake();
    // Ends the loop. Off the loop's own thread it waits for the loop to finish: at most the
    // limit when one is given.
    void stop(std::optional<std::chrono::milliseconds> limit = std::nullopt);
    // Waits, however long it takes, until a begun loop has finished.
    void waitFinished();

    bool isRunning() const;
    bool isFinished() const;
    bool isLoopThread() const;

private:
    const std::chrono::milliseconds m_period;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_begun { false };
    bool m_running { false };
    bool m_stopped { false };
    bool m_finished { false };
    bool m_woken { false };
    std::thread::id m_threadId;
};
