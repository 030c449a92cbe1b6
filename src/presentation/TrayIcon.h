#pragma once

#include "presentation/TrayAnimation.h"
#include "toolkit/EventListener.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class AppFrame;
class ApplicationActions;
class ApplicationMenu;
class Toolkit;

// The program's icon in the system tray and the handle of the whole program: grey while busy
// (from the start until the first scan of the Tesk folder has ended, and again at exit),
// sparkling while Tesks alert, with a tooltip counting them. A click minimises an unobscured
// arrangement, restores a minimised one and raises a partly covered one; a right click opens
// the application menu.
//
// The icon lives in the application frame, whose window receives the tray's input. Every
// operation runs on the user-interface thread.
class TrayIcon final : public EventListener, public TrayAnimation
{
public:
    // The clock answers milliseconds; by default a monotonic one. Shows the busy picture.
    TrayIcon(Toolkit&, ApplicationActions&, ApplicationMenu&, std::function<int64_t()> clockMs = {});
    ~TrayIcon() override;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    void setBusy(bool);
    bool isBusy() const { return m_busy; }
    // The alert pulse's steps: the next sparkle frame, and back to the plain emblem.
    void animate();
    void resetAnimation();
    void showNextFrame() override { animate(); }
    void showFirstFrame() override { resetAnimation(); }
    void setTip(std::string_view);
    // The icon leaves the tray for good (at exit).
    void remove();
    // Whether a tray exists now; when one appeared since the last look, the icon is shown in
    // it again. The wiring looks every few seconds.
    bool checkTray();

    bool isPresent() const { return m_present; }
    // The picture shown: 0 the emblem, 1 to 9 the sparkles, 11 busy; -1 once removed.
    int shownFrame() const { return m_present ? m_shownFrame : -1; }
    const std::string& tip() const { return m_tip; }
    bool isMenuOpen() const { return m_menuOpen; }
    AppFrame& frame() { return *m_frame; }

    // The frame's tray input.
    bool onEvent(Component&, EventCode, long param1, long param2) override;

    static constexpr int BusyFrame = 11;
    static constexpr int SparkleFrames = 9;
    static constexpr int64_t ClickInterval = 500;

private:
    void show(int frame);
    void leftDown();

    Toolkit& m_toolkit;
    ApplicationActions& m_actions;
    ApplicationMenu& m_menu;
    std::function<int64_t()> m_clock;
    std::unique_ptr<AppFrame> m_frame;
    std::string m_tip;
    int m_shownFrame { BusyFrame };
    int m_frameCounter { 0 };
    int64_t m_lastClick { 0 };
    bool m_clicked { false };
    bool m_present { true };
    bool m_busy { true };
    bool m_menuOpen { false };
    bool m_trayAvailable { false };
};
