#pragma once

#include <atomic>
#include <cstdint>

// How long a Refresh job may evaluate: a script that never ends would otherwise hold one of
// the few script threads for good, and with them every other Tesk's refresh. The run's limit,
// from the setting "scripttimeout" (seconds, 0 for none): the preferences put it here at load
// and read it back at each save; the run's RefreshWatcher reads it at each watch. Any thread.
class RefreshTimeLimit
{
public:
    static constexpr uint32_t defaultSeconds = 120;
    // The most the setting takes: a day.
    static constexpr uint32_t maximumSeconds = 24 * 60 * 60;

    RefreshTimeLimit() = default;
    explicit RefreshTimeLimit(uint32_t seconds)
        : m_seconds(seconds)
    { }
    RefreshTimeLimit(const RefreshTimeLimit&) = delete;
    RefreshTimeLimit& operator=(const RefreshTimeLimit&) = delete;

    uint32_t seconds() const { return m_seconds; }
    void setSeconds(uint32_t seconds) { m_seconds = seconds; }

private:
    std::atomic<uint32_t> m_seconds { defaultSeconds };
};
