#pragma once

#include "toolkit/EventListener.h"
#include "toolkit/Geometry.h"
#include "toolkit/Painter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class Canvas;
class Font;
class MonitorList;
class Toolkit;

// The small pale box with a title, and below a thin rule an optional longer text, that tiles
// and bars show while the pointer rests on something. One tip serves the whole program: the
// wiring builds it and hands it to the tiles and the bars.
//
// A requested tip opens after a delay of 40 ticks; while the user moves from one target to the
// next (within 20 ticks of a tip last being visible) a new one opens at once. The tip closes
// when the pointer goes more than 32 pixels away from it, when it is clicked, or when the
// caller hides it.
//
// Everything runs on the user-interface thread, tick included: the presentation's periodic
// pass calls tick every 25 ms while isActive answers true.
class HoverTip final : public Painter, public EventListener
{
public:
    HoverTip(Toolkit&, MonitorList&);
    ~HoverTip() override;
    HoverTip(const HoverTip&) = delete;
    HoverTip& operator=(const HoverTip&) = delete;

    // With a title: a tip for the screen point (x, y), kind being the caller's number for it.
    // Without one: the current tip goes (hidden, texts emptied).
    void showTip(int x, int y, std::optional<std::string_view> title, std::optional<std::string_view> body, int kind);
    // A bar's tip: the text as title, no body, kind 0; nothing happens when the title is the
    // one requested last, so that a pointer resting on one zone does not restart the delay.
    void showBarTip(int x, int y, std::string_view title);
    // Hides at once and forgets the tip: kind 0, texts emptied, no show pending.
    void hideTip();
    // When a show is pending, starts its delay again; the next tip waits the full delay.
    void restartDelay();
    int tipKind() const { return m_kind; }
    // The current title; none before the first tip.
    std::optional<std::string> tipTitle() const { return m_title; }
    const std::string& tipBody() const { return m_body; }

    // One tick of 25 ms: the delay, the pointer's distance and the grace period.
    void tick();
    // Whether ticks still matter (a countdown runs or the tip is visible).
    bool isActive() const;
    bool isShown() const;
    // The tip's window; its bounds are where the tip opens.
    Canvas& canvas() { return *m_canvas; }

    // Painter of the canvas.
    void paint(DrawSurface&, int x, int y, int width, int height) override;
    // The texts' size for the width hint, the title wrapped to the room left inside the
    // margins; (0, 0) without a title.
    Size measure(int widthHint) override;

    // Listener of the canvas: any event but a mouse move hides the tip.
    bool onEvent(Component&, EventCode, long param1, long param2) override;

    static constexpr int ShowDelayTicks = 40;
    static constexpr int GraceTicks = 20;
    static constexpr int LeaveDistance = 32;
    static constexpr int MeasureWidth = 290;

private:
    struct Measurement
    {
        int room { -1 };
        Size size;
        int titleHeight { 0 };
    };

    const Font& font();
    Rect placement(int x, int y, Size textSize);
    bool pointerLeft(Point) const;

    Toolkit& m_toolkit;
    MonitorList& m_monitors;
    std::unique_ptr<Canvas> m_canvas;
    std::unique_ptr<Font> m_font;
    // Where the current tip was placed, in screen pixels.
    Rect m_area;
    std::optional<std::string> m_title;
    std::string m_body;
    int m_kind { 0 };
    uint16_t m_showCountdown { 0 };
    uint16_t m_graceCountdown { 0 };
    bool m_recentlyShown { false };
    Measurement m_measured;
};
