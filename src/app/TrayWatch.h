#pragma once

#include "core/Ticker.h"

#include <atomic>
#include <cstdint>

class ApplicationActions;
class Toolkit;
class TrayIcon;

// Looks for the system tray every two seconds: a tray that appeared since is used, and when
// the tray went away while the program was hidden in it, the program comes back, so that
// nothing stays hidden without a way back. The look runs on the user-interface thread; the
// ticker only counts the time.
class TrayWatch final : public TickerClient
{
public:
    static constexpr uint32_t IntervalMs = 2000;

    // On the user-interface thread; takes the first look.
    TrayWatch(Toolkit&, TrayIcon&, ApplicationActions&);

    // Ticker thread.
    void tick(uint32_t now, uint32_t clockMs) override;
    uint32_t msUntilNextTick(uint32_t now, uint32_t clockMs) const override;
    // One look now, on the user-interface thread.
    void look();

private:
    Toolkit& m_toolkit;
    TrayIcon& m_tray;
    ApplicationActions& m_actions;
    uint32_t m_lastLook { 0 };
    bool m_started { false };
    std::atomic<bool> m_lookQueued { false };
    bool m_trayWasThere;
};
