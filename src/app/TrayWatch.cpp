/*
 * Counts two-second intervals on the ticker thread and posts one tray look per interval to the
 * user-interface thread, with at most one look waiting. When the tray goes away while the program
 * is minimised, the look restores the program.
 */
#include "app/TrayWatch.h"

#include "presentation/ApplicationActions.h"
#include "presentation/TrayIcon.h"
#include "toolkit/Toolkit.h"

TrayWatch::TrayWatch(Toolkit& toolkit, TrayIcon& tray, ApplicationActions& actions)
    : m_toolkit(toolkit)
    , m_tray(tray)
    , m_actions(actions)
    , m_trayWasThere(tray.isPresent() && tray.checkTray())
{ }

void TrayWatch::tick(uint32_t, uint32_t clockMs)
{
    if (!m_started) {
        m_started = true;
        // The first tick only starts the count.
        m_lastLook = clockMs;
        return;
    }
    // The unsigned subtraction still gives the right interval when the millisecond clock wraps.
    if (clockMs - m_lastLook < IntervalMs)
        return;
    m_lastLook = clockMs;
    if (m_lookQueued.exchange(true))
        return;
    m_toolkit.post([this] {
        m_lookQueued = false;
        look();
    });
}

uint32_t TrayWatch::msUntilNextTick(uint32_t, uint32_t clockMs) const
{
    // The ticker has to tick at once so that the count can start.
    if (!m_started)
        return 0;
    const uint32_t waited = clockMs - m_lastLook;
    // For example, with the last look at 1000 and the clock at 2999, 1999 ms have passed, so the
    // next tick is due in 1 ms.
    return waited >= IntervalMs ? 0 : IntervalMs - waited;
}

void TrayWatch::look()
{
    if (!m_tray.isPresent())
        return;
    bool there = m_tray.checkTray();
    if (m_trayWasThere && !there && m_actions.isMinimised())
        m_actions.restore(false);
    m_trayWasThere = there;
}
