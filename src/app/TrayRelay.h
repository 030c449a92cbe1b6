#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class AlertGlow;
class Toolkit;
class TrayIcon;

// Carries the collection's calls for the tray icon and the alert glow from the ticker and the
// folder watch's threads to the user-interface thread, where the tray and the skins live. The
// calls of one tick are gathered into one pass, and at most one pass waits in the queue at a
// time. The first frame is asked for on every tick without alerts: only a tray that shows a
// sparkle frame costs a pass for it.
class TrayRelay
{
public:
    // The tray and the glow must outlive the relay's passes.
    TrayRelay(Toolkit&, TrayIcon&, AlertGlow&);

    // Any thread.
    void setBusy(bool busy);
    void setTooltip(std::string_view text);
    void advanceAnimation();
    void resetAnimation();
    void setGlowLevel(int level);
    // On the user-interface thread: the tray shows busy now and stays so, even when a folder
    // scan ends later (the quit).
    void holdBusy();

private:
    struct Pending
    {
        std::optional<bool> busy;
        std::optional<std::string> tooltip;
        std::optional<int> glowLevel;
        bool reset { false };
        int advances { 0 };
    };

    // Under the lock: posts the pass unless one waits already.
    void requestPassLocked();
    void runPass();

    Toolkit& m_toolkit;
    TrayIcon& m_tray;
    AlertGlow& m_glow;
    std::mutex m_lock;
    Pending m_pending;
    bool m_passQueued { false };
    std::atomic<bool> m_sparkling { false };
    std::atomic<bool> m_busyHeld { false };
};
