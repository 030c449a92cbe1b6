/*
 * Holds the program-wide values (online, alpha, always-on-top, today, script thread count, upgrade
 * check times), passes their changes on to the windows when there are any, and routes main-window
 * commands to the hooks. Stored values come in through takeStoredValues, take effect in
 * applyStartSettings and go back out through giveStoredValues. tick drives the windows first, then
 * runs dailyUpgradePass on copies of the atomic times and stores them back before firing at most
 * one upgrade hook.
 */
#include "app/Application.h"

#include "core/ApplicationWindows.h"
#include "core/JobPool.h"
#include "prefs/ApplicationSettings.h"

#include <algorithm>

namespace {

constexpr uint32_t day = 86'400;
constexpr uint32_t programUpgradePeriod = 345'600; // 4 days
constexpr uint32_t teskUpgradePeriod = 604'800; // 7 days

}

DailyCheck dailyUpgradePass(
    uint32_t now, uint32_t& today, uint32_t& lastProgramUpgrade, uint32_t& lastTeskUpgrade)
{
    // The sum is widened to 64 bits so a today near UINT32_MAX cannot wrap. For example, with
    // today 1,000, a now of 87,400 returns None and a now of 87,401 goes on.
    if (static_cast<uint64_t>(now) <= static_cast<uint64_t>(today) + day)
        return DailyCheck::None;
    today = now;
    // A zero time counts as never checked. Starting it at today makes the first check wait a full
    // period instead of firing at once.
    if (lastProgramUpgrade == 0)
        lastProgramUpgrade = today;
    if (lastTeskUpgrade == 0)
        lastTeskUpgrade = today;
    // The program check takes precedence: a Tesk check that is due on the same pass waits for a
    // later day. Example: today 1,000,000 and lastProgramUpgrade 600,000 gives 1,000,000 >
    // 945,600, so ProgramUpgrade.
    if (static_cast<uint64_t>(today) > static_cast<uint64_t>(lastProgramUpgrade) + programUpgradePeriod) {
        lastProgramUpgrade = today;
        return DailyCheck::ProgramUpgrade;
    }
    if (static_cast<uint64_t>(today) > static_cast<uint64_t>(lastTeskUpgrade) + teskUpgradePeriod) {
        lastTeskUpgrade = today;
        return DailyCheck::TeskUpgrade;
    }
    return DailyCheck::None;
}

Application::Application() = default;

uint32_t Application::msUntilNextTick(uint32_t now, uint32_t clockMs) const
{
    const uint32_t windows = m_windows ? m_windows->msUntilNextTick(now, clockMs) : Ticker::notNeeded;
    // today + 86,401 is the first now for which the daily pass goes on. If that lies beyond 32
    // bits, only the windows' wait counts.
    const uint64_t nextDay = static_cast<uint64_t>(m_today) + day + 1;
    return nextDay > UINT32_MAX ? windows : std::min(windows, msUntilTime(static_cast<uint32_t>(nextDay)));
}

Application::~Application() = default;

void Application::setScriptThreads(int count)
{
    // Zero, negative values and anything above 10 all become 4.
    m_scriptThreads = count >= 1 && count <= 10 ? count : 4;
}

void Application::setStartValues(bool online, uint8_t alpha, bool alwaysOnTop)
{
    m_startOnline = online;
    m_startAlpha = alpha;
    m_startAlwaysOnTop = alwaysOnTop;
}

void Application::takeStoredValues(const ApplicationSettings& values)
{
    setStartValues(values.online, values.alpha, values.alwaysOnTop);
    setToday(values.today);
    setScriptThreads(values.scriptThreads);
    setLastProgramUpgrade(values.lastNbUpgrade);
    setLastTeskUpgrade(values.lastTeskUpgrade);
}

void Application::giveStoredValues(ApplicationSettings& values) const
{
    values.online = online();
    values.alpha = alpha();
    values.alwaysOnTop = alwaysOnTop();
    values.today = today();
    values.scriptThreads = scriptThreads();
    values.lastNbUpgrade = lastProgramUpgrade();
    values.lastTeskUpgrade = lastTeskUpgrade();
}

void Application::applyStartSettings(JobPool* pool, uint32_t now)
{
    // A today in the future would postpone the daily pass, so it is clamped to now.
    if (m_today > now)
        m_today = now;
    if (pool) {
        // The loop adds scriptThreads - 1 threads: 4 adds 3, and 1 adds none.
        for (int i = 1; i < m_scriptThreads; ++i)
            pool->addThread(JobKind::Script);
    }
    // Online is assigned directly rather than through setOnline, so at start neither the windows
    // nor stopAllRefreshes are called.
    m_online = m_startOnline;
    // Both setters skip equal values, so start values that match the defaults (false, 255) leave
    // the windows untouched.
    setAlwaysOnTop(m_startAlwaysOnTop);
    setAlpha(m_startAlpha);
}

void Application::minimise(bool animate)
{
    if (m_windows)
        m_windows->minimise(animate);
    m_minimised = true;
}

void Application::restore(bool animate)
{
    if (m_windows)
        m_windows->restore(animate);
    m_minimised = false;
}

void Application::bringToFront(bool activate)
{
    if (m_windows)
        m_windows->bringToFront(activate);
}

void Application::setOnline(bool online)
{
    m_online = online;
    if (m_windows)
        m_windows->showOnline(online);
    // Going off line stops the refreshes, but coming back on line starts none. Command 9 is what
    // refreshes.
    if (!online && m_hooks.stopAllRefreshes)
        m_hooks.stopAllRefreshes();
}

void Application::setAlwaysOnTop(bool onTop)
{
    if (m_alwaysOnTop == onTop)
        return;
    if (m_windows)
        m_windows->applyAlwaysOnTop(onTop);
    // The value is stored after the windows have applied it.
    m_alwaysOnTop = onTop;
}

void Application::setAlpha(uint8_t alpha)
{
    if (m_alpha == alpha)
        return;
    if (m_windows)
        m_windows->applyAlpha(alpha);
    m_alpha = alpha;
}

bool Application::onCommand(int code, int argument)
{
    switch (code) {
    case 1:
        if (m_hooks.quit)
            m_hooks.quit();
        return true;
    case 7:
        if (m_hooks.showPreferences)
            m_hooks.showPreferences();
        return true;
    case 9:
        // This goes on line without setOnline, shows it, then refreshes everything.
        m_online = true;
        if (m_windows)
            m_windows->showOnline(true);
        if (m_hooks.refreshAll)
            m_hooks.refreshAll();
        return true;
    case 10:
        minimise(true);
        return true;
    case 11:
        restore(true);
        return true;
    case 16:
        // Any nonzero argument means on line.
        setOnline(argument != 0);
        return true;
    case 17:
        bringToFront(true);
        return true;
    default:
        return false;
    }
}

void Application::tick(uint32_t now, uint32_t clockMs)
{
    if (m_windows)
        m_windows->tick(now, clockMs);
    // The atomics are copied because dailyUpgradePass takes plain references, and the results are
    // stored back afterwards.
    uint32_t today = m_today;
    uint32_t lastProgram = m_lastProgramUpgrade;
    uint32_t lastTesk = m_lastTeskUpgrade;
    DailyCheck check = dailyUpgradePass(now, today, lastProgram, lastTesk);
    m_today = today;
    m_lastProgramUpgrade = lastProgram;
    m_lastTeskUpgrade = lastTesk;
    // The pass reports at most one check, so at most one hook runs per tick.
    if (check == DailyCheck::ProgramUpgrade && m_hooks.startProgramUpgradeCheck)
        m_hooks.startProgramUpgradeCheck();
    else if (check == DailyCheck::TeskUpgrade && m_hooks.startTeskUpgradeCheck)
        m_hooks.startTeskUpgradeCheck();
}
