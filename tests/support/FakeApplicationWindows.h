/*
 * Stands in for the application's windows. Each overridden request is stored as a short text, such
 * as "minimise animated" or "alpha 128", in call order and under a mutex, so calls from several
 * threads can be recorded and read. tick is only counted, in an atomic, and never appears in
 * calls().
 */
#pragma once

#include "core/ApplicationWindows.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// Records what the Application asked of its windows.
class FakeApplicationWindows final : public ApplicationWindows
{
public:
    void minimise(bool animate) override { record(animate ? "minimise animated" : "minimise"); }
    void restore(bool animate) override { record(animate ? "restore animated" : "restore"); }
    void bringToFront(bool activate) override { record(activate ? "front activated" : "front"); }
    void showOnline(bool online) override { record(online ? "online" : "offline"); }
    void applyAlwaysOnTop(bool onTop) override { record(onTop ? "on top" : "not on top"); }
    void applyAlpha(uint8_t alpha) override { record("alpha " + std::to_string(alpha)); }
    void setTrayBusy() override { record("tray busy"); }
    void removeTrayIcon() override { record("tray removed"); }
    void tick(uint32_t, uint32_t) override { ++m_ticks; }

    // Returns a copy, so a test can inspect it while calls keep arriving.
    std::vector<std::string> calls()
    {
        std::lock_guard guard(m_mutex);
        return m_calls;
    }
    void clear()
    {
        std::lock_guard guard(m_mutex);
        m_calls.clear();
    }
    int ticks() const { return m_ticks; }

private:
    void record(std::string call)
    {
        std::lock_guard guard(m_mutex);
        m_calls.push_back(std::move(call));
    }

    std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::atomic<int> m_ticks { 0 };
};
