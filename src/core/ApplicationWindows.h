#pragma once

#include <cstdint>

// The windows the Application ties together (main window, preferences window, tray icon). The
// presentation implements it; without it the Application runs headless. Every call comes on
// the user-interface thread, except tick, which comes on the ticker thread.
class ApplicationWindows
{
public:
    virtual ~ApplicationWindows() = default;

    // Hides the preferences window, the dialogs, the hover tip and the tiles, plays the tray
    // animation when asked, hides the main window.
    virtual void minimise(bool animate) = 0;
    // The reverse; tiles the user closed stay hidden.
    virtual void restore(bool animate) = 0;
    // The main window to the front (activated when asked), the tiles restacked above it.
    virtual void bringToFront(bool activate) = 0;
    virtual void showOnline(bool online) = 0;
    virtual void applyAlwaysOnTop(bool onTop) = 0;
    virtual void applyAlpha(uint8_t alpha) = 0;
    // The tray icon stops reacting and shows its busy picture (quit phase one).
    virtual void setTrayBusy() = 0;
    // Quit phase two.
    virtual void removeTrayIcon() = 0;
    // The main window's animations, on the ticker thread.
    virtual void tick(uint32_t now, uint32_t clockMs) = 0;
    // As TickerClient::msUntilNextTick: when the animations need the next tick.
    virtual uint32_t msUntilNextTick(uint32_t /*now*/, uint32_t /*clockMs*/) const { return 0; }
};
