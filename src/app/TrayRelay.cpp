/*
 * Gathers tray and glow requests from any thread into one pending record under a mutex and posts a
 * pass only when none waits. The pass takes the record and applies it on the user-interface
 * thread. A later busy, tooltip or glow value replaces an earlier one; frame advances are counted.
 */
#include "app/TrayRelay.h"

#include "presentation/AlertGlow.h"
#include "presentation/TrayIcon.h"
#include "toolkit/Toolkit.h"

TrayRelay::TrayRelay(Toolkit& toolkit, TrayIcon& tray, AlertGlow& glow)
    : m_toolkit(toolkit)
    , m_tray(tray)
    , m_glow(glow)
{ }

void TrayRelay::setBusy(bool busy)
{
    // Once holdBusy has run, a scan's end can no longer clear the busy state.
    if (!busy && m_busyHeld)
        return;
    std::lock_guard guard(m_lock);
    m_pending.busy = busy;
    requestPassLocked();
}

void TrayRelay::holdBusy()
{
    m_busyHeld = true;
    {
        std::lock_guard guard(m_lock);
        // A busy value still waiting is dropped, so a queued pass cannot change the state set
        // here.
        m_pending.busy.reset();
    }
    m_tray.setBusy(true);
}

void TrayRelay::setTooltip(std::string_view text)
{
    std::lock_guard guard(m_lock);
    m_pending.tooltip = std::string(text);
    requestPassLocked();
}

void TrayRelay::advanceAnimation()
{
    m_sparkling = true;
    std::lock_guard guard(m_lock);
    ++m_pending.advances;
    requestPassLocked();
}

void TrayRelay::resetAnimation()
{
    // Only the first reset after an advance costs a pass: three ticks without alerts after a
    // sparkle post one reset.
    if (!m_sparkling.exchange(false))
        return;
    std::lock_guard guard(m_lock);
    // Frames asked for before the reset would only be undone by it.
    m_pending.advances = 0;
    m_pending.reset = true;
    requestPassLocked();
}

void TrayRelay::setGlowLevel(int level)
{
    std::lock_guard guard(m_lock);
    m_pending.glowLevel = level;
    requestPassLocked();
}

void TrayRelay::requestPassLocked()
{
    if (m_passQueued)
        return;
    m_passQueued = true;
    m_toolkit.post([this] { runPass(); });
}

void TrayRelay::runPass()
{
    Pending work;
    {
        std::lock_guard guard(m_lock);
        work = std::move(m_pending);
        m_pending = {};
        // The record is taken under the lock and applied outside it; clearing the flag here lets a
        // call made during the apply post the next pass.
        m_passQueued = false;
    }
    if (work.busy)
        m_tray.setBusy(*work.busy);
    // The reset comes before the advances, so a reset followed by two advances leaves the tray two
    // frames on from the first.
    if (work.reset)
        m_tray.resetAnimation();
    for (int i = 0; i < work.advances; ++i)
        m_tray.animate();
    if (work.glowLevel)
        m_glow.setAlertLevel(*work.glowLevel);
    if (work.tooltip)
        m_tray.setTip(*work.tooltip);
}
