/*
 * Keeps the tray icon's picture, tooltip and click handling in step with the application frame
 * that holds the icon. Every change of picture goes through show, which skips a removed icon and a
 * frame already shown, so the busy flag, the alert pulse and a reappearing tray all end in one
 * setTrayIcon call. Tray input reaches onEvent, which swallows everything while busy and otherwise
 * handles activation, left presses and right-button releases.
 */
#include "presentation/TrayIcon.h"

#include "presentation/ApplicationActions.h"
#include "presentation/ApplicationMenu.h"
#include "toolkit/AppFrame.h"
#include "toolkit/Toolkit.h"

#include <chrono>

namespace {

// Only differences between readings matter, in leftDown, so the steady clock's arbitrary epoch is
// harmless.
int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}

TrayIcon::TrayIcon(Toolkit& toolkit, ApplicationActions& actions, ApplicationMenu& menu, std::function<int64_t()> clockMs)
    : m_toolkit(toolkit)
    , m_actions(actions)
    , m_menu(menu)
    , m_clock(clockMs ? std::move(clockMs) : std::function<int64_t()>(steadyMs))
    , m_frame(std::make_unique<AppFrame>(toolkit))
{
    m_frame->setBigIcon("nimbrel-256");
    m_frame->setListener(this);
    // The baseline checkTray compares against, so a tray present at start does not cause a second
    // setTrayIcon.
    m_trayAvailable = m_frame->isTrayAvailable();
    m_frame->setTrayIcon(BusyFrame, m_tip);
}

TrayIcon::~TrayIcon()
{
    m_frame->setListener(nullptr);
}

void TrayIcon::show(int frame)
{
    if (!m_present || frame == m_shownFrame)
        return;
    m_shownFrame = frame;
    m_frame->setTrayIcon(frame, m_tip);
}

void TrayIcon::setBusy(bool busy)
{
    m_busy = busy;
    show(busy ? BusyFrame : 0);
}

void TrayIcon::animate()
{
    if (m_busy)
        return;
    // Runs 1, 2, ... 9, then wraps to 0, so ten calls make one full cycle of sparkles and emblem.
    m_frameCounter = m_frameCounter >= SparkleFrames ? 0 : m_frameCounter + 1;
    show(m_frameCounter);
}

void TrayIcon::resetAnimation()
{
    if (m_busy || m_frameCounter == 0)
        return;
    m_frameCounter = 0;
    show(0);
}

void TrayIcon::setTip(std::string_view tip)
{
    if (!m_present)
        return;
    m_tip = std::string(tip);
    m_frame->setTrayTip(m_tip);
}

void TrayIcon::remove()
{
    if (!m_present)
        return;
    m_frame->removeTrayIcon();
    m_present = false;
}

bool TrayIcon::checkTray()
{
    bool available = m_frame->isTrayAvailable();
    // Only a change from absent to available sends the picture again, with the frame and tip last
    // shown.
    if (available && !m_trayAvailable && m_present)
        m_frame->setTrayIcon(m_shownFrame, m_tip);
    m_trayAvailable = available;
    return available;
}

void TrayIcon::leftDown()
{
    const int64_t now = m_clock();
    // Presses within ClickInterval of the last taken one are dropped: after one at 1000 ms, a
    // press at 1500 is ignored and one at 1501 is taken.
    if (m_clicked && now - m_lastClick <= ClickInterval)
        return;
    m_clicked = true;
    m_lastClick = now;
    if (m_actions.isMinimised())
        m_actions.restore(true);
    else if (m_actions.barsFullyVisible())
        m_actions.minimise(true);
    // Checked after the toggle: a restored arrangement is raised, a minimised one is not, and a
    // partly covered one is only raised.
    if (!m_actions.isMinimised())
        m_actions.bringToFront(true);
}

bool TrayIcon::onEvent(Component&, EventCode code, long param1, long)
{
    if (m_busy)
        return true;
    switch (code) {
    case EventCode::AppActivate:
        if (param1 != 0 && !m_menuOpen && !m_actions.dialogActive())
            m_actions.bringToFront(false);
        return true;
    case EventCode::LeftDown:
        leftDown();
        return true;
    case EventCode::RightUp: {
        // Set around the menu call, so an activation arriving while the menu is open does not
        // raise the arrangement.
        m_menuOpen = true;
        m_menu.open(unpackPoint(param1), nullptr);
        m_menuOpen = false;
        return true;
    }
    default:
        return false;
    }
}
