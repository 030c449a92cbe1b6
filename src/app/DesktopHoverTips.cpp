/*
 * Drives a single HoverTip for the desktop. showTip and hideTip call it directly, while tick only
 * posts a pass to the toolkit, where the tip's own tick runs. m_passQueued keeps at most one
 * posted pass pending at a time. noteActivity records whether the tip is active and wakes the
 * ticker when it becomes active.
 */
#include "app/DesktopHoverTips.h"

#include "toolkit/HoverTip.h"
#include "toolkit/Toolkit.h"

#include <optional>

DesktopHoverTips::DesktopHoverTips(Toolkit& toolkit, MonitorList& monitors, Ticker* ticker)
    : m_toolkit(toolkit)
    , m_ticker(ticker)
    , m_tip(std::make_unique<HoverTip>(toolkit, monitors))
{ }

DesktopHoverTips::~DesktopHoverTips() = default;

void DesktopHoverTips::showTip(Point at, std::string_view title, std::string_view body, TipKind kind)
{
    if (kind == TipKind::Bar) {
        m_tip->showBarTip(at.x, at.y, title);
    } else {
        // An empty title or body is passed on as absent rather than as an empty string.
        std::optional<std::string_view> shownTitle;
        if (!title.empty())
            shownTitle = title;
        std::optional<std::string_view> shownBody;
        if (!body.empty())
            shownBody = body;
        m_tip->showTip(at.x, at.y, shownTitle, shownBody, static_cast<int>(kind));
    }
    noteActivity();
}

void DesktopHoverTips::hideTip()
{
    m_tip->hideTip();
    noteActivity();
}

int DesktopHoverTips::tipKind() const
{
    std::optional<std::string> title = m_tip->tipTitle();
    // This gives -1 when no tip is shown with a non-empty title.
    return title && !title->empty() ? m_tip->tipKind() : -1;
}

bool DesktopHoverTips::showsTitle(std::string_view title) const
{
    std::optional<std::string> shown = m_tip->tipTitle();
    return shown && !shown->empty() && *shown == title;
}

void DesktopHoverTips::tick(uint32_t, uint32_t)
{
    // exchange returns the previous flag, so true means a pass is already posted and nothing more
    // is queued.
    if (!m_active || m_passQueued.exchange(true))
        return;
    m_toolkit.post([this] { runPass(); });
}

void DesktopHoverTips::runPass()
{
    // The flag is cleared before the tip's work, so a tick that arrives during this pass can post
    // the next one.
    m_passQueued = false;
    m_tip->tick();
    noteActivity();
}

void DesktopHoverTips::noteActivity()
{
    const bool active = m_tip->isActive();
    // The ticker is woken only on the change to active. Staying active or going idle wakes
    // nothing.
    if (m_active.exchange(active) != active && active && m_ticker)
        m_ticker->wake();
}
