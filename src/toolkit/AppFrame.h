#pragma once

#include "toolkit/Component.h"

#include <optional>
#include <string_view>

enum class FrameAnimation : unsigned char { Show, Hide };

// The application frame: the program's hidden owner window with its large icon, and the tray
// icon. Tray input arrives at the listener as LeftDown then LeftUp for a click,
// LeftDoubleClick, and RightUp for the context request, each with the packed cursor position
// in screen pixels in param1. AppActivate tells when the program gains or loses the input.
class AppFrame : public Component
{
public:
    explicit AppFrame(Toolkit&);
    ~AppFrame() override;

    // Shows the tray icon with one of the twelve tray pictures (0 to 11) and the tip.
    void setTrayIcon(int frame, std::string_view tip);
    void setTrayTip(std::string_view tip);
    void removeTrayIcon();
    // Whether a system tray exists now; without one nothing may hide itself into it.
    bool isTrayAvailable();
    // The tray icon's screen rectangle, none when unknown.
    std::optional<Rect> trayIconGeometry();
    // The program's large icon from its artwork ("nimbrel-256" and the smaller sizes).
    void setBigIcon(std::string_view artworkName);
    // An outline moving between the rectangle and the tray icon for about a quarter of a
    // second (to the tray when hiding); nothing when the tray icon's place is unknown.
    void animate(FrameAnimation, const Rect&);

    bool canTakeFocus() const override { return false; }
};
