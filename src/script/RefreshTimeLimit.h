#pragma once

#include <atomic>
#include <cstdint>

class ScriptJob;
class ScriptJobListener;

// How long a Refresh job may evaluate: a script that never ends would otherwise hold one of
// the few script threads for good, and with them every other Tesk's refresh. A job past the
// limit is stopped as "Stop Refresh" stops it and reported to the installed ScriptDiagnostics.
// The limit is process-wide, from the setting "scripttimeout" (seconds, 0 for none).
class RefreshTimeLimit
{
public:
    static constexpr uint32_t defaultSeconds = 120;
    // The most the setting takes: a day.
    static constexpr uint32_t maximumSeconds = 24 * 60 * 60;

    static uint32_t seconds() { return s_seconds; }
    static void setSeconds(uint32_t seconds) { s_seconds = seconds; }

    // ScriptJob, around a Refresh job's evaluation: while watched, the job is stopped once it
    // has evaluated for the limit. unwatch waits for a stop in progress to finish, so the job
    // may go right after it.
    static void watch(ScriptJob&, ScriptJobListener*);
    static void unwatch(ScriptJob&);

private:
    static inline std::atomic<uint32_t> s_seconds { defaultSeconds };
};
