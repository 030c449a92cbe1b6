#pragma once

class AlertGlow;
class TrayAnimation;

// The pulse of the alert glow, one tick every 25 ms from the collection: while some Tesk
// alerts it waits 20 ticks, then steps the level every second tick from 0 up to 14 and back
// down, round and round (28 steps, 1.4 seconds). Each step sets the glow; on every even level
// the tray shows its next frame. When the last Tesk stops alerting the level stays and the
// tray goes back to its first frame. Used on one thread.
class AlertPulse
{
public:
    // The tray may be null (none yet).
    explicit AlertPulse(AlertGlow&, TrayAnimation* = nullptr);

    void setTray(TrayAnimation* tray) { m_tray = tray; }
    void tick(bool anyAlerting);

    int level() const { return m_level; }

private:
    static constexpr int FirstWait = 20;
    static constexpr int StepWait = 2;
    static constexpr int MaximumLevel = 14;

    AlertGlow& m_glow;
    TrayAnimation* m_tray;
    int m_countdown { FirstWait };
    int m_level { 0 };
    int m_direction { 1 };
    bool m_alerting { false };
};
