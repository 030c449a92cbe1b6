/*
 * Each alerting tick counts down. At zero the level takes one step, the glow follows, and the tray
 * advances on even levels.
 */
#include "presentation/AlertPulse.h"

#include "presentation/AlertGlow.h"
#include "presentation/TrayAnimation.h"

AlertPulse::AlertPulse(AlertGlow& glow, TrayAnimation* tray)
    : m_glow(glow)
    , m_tray(tray)
{ }

void AlertPulse::tick(bool anyAlerting)
{
    if (!anyAlerting) {
        if (m_alerting && m_tray)
            m_tray->showFirstFrame();
        m_alerting = false;
        return;
    }
    m_alerting = true;
    // The countdown is not reset when alerting stops, so only the first alert waits FirstWait
    // ticks. Later alerts resume from where the countdown stood.
    if (--m_countdown > 0)
        return;
    m_countdown = StepWait;
    // Turning before the step keeps the level within 0..14. From 14 going up, the direction flips
    // and the level becomes 13.
    if (m_level + m_direction > MaximumLevel || m_level + m_direction < 0)
        m_direction = -m_direction;
    m_level += m_direction;
    m_glow.setAlertLevel(m_level);
    if (m_tray && m_level % 2 == 0)
        m_tray->showNextFrame();
}
