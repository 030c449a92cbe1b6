#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class RefreshTimeLimit;
class ScriptJob;
class ScriptJobListener;

// Stops a Refresh job that has evaluated for longer than the run's RefreshTimeLimit, as
// "Stop Refresh" stops it, and reports it to the job's context's ScriptDiagnostics. One thread
// watches every job of the run; it starts with the first watch and is joined when the watcher
// goes, which must be after every job it watched has been unwatched.
class RefreshWatcher
{
public:
    // The limit outlives the watcher.
    explicit RefreshWatcher(const RefreshTimeLimit&);
    ~RefreshWatcher();
    RefreshWatcher(const RefreshWatcher&) = delete;
    RefreshWatcher& operator=(const RefreshWatcher&) = delete;

    // ScriptJob, around a Refresh job's evaluation: while watched, the job is stopped once it
    // has evaluated for the limit as it stood at the watch (none when it was 0). unwatch waits
    // for a stop in progress to finish, so the job may go right after it.
    void watch(ScriptJob&, ScriptJobListener*);
    void unwatch(ScriptJob&);

private:
    using Clock = std::chrono::steady_clock;

    struct Entry
    {
        ScriptJob* job;
        ScriptJobListener* listener;
        Clock::time_point deadline;
        uint32_t seconds;
    };

    void run();
    static void stop(ScriptJob&, ScriptJobListener*, uint32_t seconds);

    const RefreshTimeLimit& m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
    ScriptJob* m_stopping { nullptr };
    bool m_ending { false };
    std::thread m_thread;
};
