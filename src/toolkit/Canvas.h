#pragma once

#include "toolkit/Component.h"

#include <atomic>

class DrawSurface;
class Painter;
enum class CursorShape : unsigned char;

enum class ZOrderActivation : unsigned char { Keep, Activate };
enum class ZOrderRequest : unsigned char { Deferred, Direct };

// A component owning one borderless tool window (no frame, no taskbar entry) that its painter
// draws. The window is created when the canvas is first shown. Mouse input arrives at the
// listener as MouseMove, LeftDown, LeftUp and RightUp with the button state in param1 and the
// packed client position in param2; a left press captures the mouse until its release.
class Canvas : public Component
{
public:
    explicit Canvas(Toolkit&);
    ~Canvas() override;

    // True when each of the four corner pixels shows this window (other programs' windows
    // count); false without a window.
    bool isFullyVisible();
    // Deletes the previous painter when it is owned by its holder. None: paint requests do
    // nothing.
    void setPainter(Painter*);
    Painter* painter() const { return m_painter; }
    // Sets the size; repaints when the canvas grew.
    void resize(int width, int height);
    // Moves keeping the size.
    void move(int x, int y);
    // Places the window behind the other canvas (at the bottom without one; with activation,
    // in front when none), never moving or sizing it. With activation a deferred request is
    // posted to the user-interface thread once (later ones are ignored until it has run). A
    // refused placement is retried a few times.
    void setZOrder(Canvas* after, ZOrderActivation, ZOrderRequest);
    // In or out of the always-on-top band, without moving, sizing or activating.
    void setTopmost(bool on);
    bool isTopmost() const { return m_topmost; }
    // 255 is opaque; below that the window is translucent where a compositor runs.
    void setAlpha(int alpha);
    int alpha() const { return m_alpha; }
    void setCursor(CursorShape);

    void setVisible(bool) override;

    // Called by the peer: the window asks for its content.
    void paintWindow(DrawSurface&, int width, int height);

    // How many placement retries one request may cause.
    static constexpr int MaximumPlacementRetries = 3;

private:
    void placeZOrder(Canvas* after, ZOrderActivation, int retriesLeft);
    void replacePainter(Painter*);

    Painter* m_painter { nullptr };
    std::atomic<bool> m_zOrderPending { false };
    bool m_topmost { false };
    int m_alpha { 255 };
};
