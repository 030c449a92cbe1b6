#pragma once

#include "presentation/BarInput.h"
#include "toolkit/Canvas.h"
#include "toolkit/Painter.h"

#include <cstdint>
#include <memory>

class Image;
class MainWindow;

enum class TitleZone : unsigned char { None, Help, Minimize, Exit };

// The strip above the grid with the wordmark, grip stripes and the help, minimize and exit
// buttons; dragging it moves the whole arrangement. User-interface thread only.
class TitleBar final : public Painter, public BarInput
{
public:
    static constexpr int Width = 104;
    static constexpr int Height = 13;
    // Two presses closer than this minimize.
    static constexpr int64_t DoubleClickMs = 300;

    TitleBar(Toolkit&, MainWindow&);
    ~TitleBar() override;

    Canvas& canvas() { return m_canvas; }
    static TitleZone zoneAt(int x, int y, int width, int height);
    static const char* tipText(TitleZone);

    // Input at client positions, with the millisecond clock of the event.
    void mouseMove(Point client, bool leftHeld) override;
    void leftDown(Point client, int64_t nowMs);
    // A press now.
    void leftDown(Point client) override;
    void leftUp(Point client) override;

    TitleZone pressedZone() const { return m_pressedZone; }
    bool isShownPressed() const { return m_pressed; }

    void paint(DrawSurface&, int x, int y, int width, int height) override;

private:
    Canvas& barCanvas() override { return m_canvas; }

    Canvas m_canvas;
    std::unique_ptr<Image> m_help;
    std::unique_ptr<Image> m_minimize;
    std::unique_ptr<Image> m_exit;
    std::unique_ptr<Image> m_wordmark;
    TitleZone m_pressedZone { TitleZone::None };
    bool m_pressed { false };
    bool m_dragging { false };
    Point m_grab;
    int64_t m_lastClickTime { -DoubleClickMs };
};
