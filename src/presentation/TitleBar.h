#pragma once

#include "toolkit/Canvas.h"
#include "toolkit/EventListener.h"
#include "toolkit/Painter.h"

#include <cstdint>
#include <memory>

class Image;
class MainWindow;

enum class TitleZone : unsigned char { None, Help, Minimize, Exit };

// The strip above the grid with the wordmark, grip stripes and the help, minimize and exit
// buttons; dragging it moves the whole arrangement. User-interface thread only.
class TitleBar final : public Painter, public EventListener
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
    void mouseMove(Point client, bool leftHeld);
    void leftDown(Point client, int64_t nowMs);
    void leftUp(Point client);
    void rightUp(Point client);

    TitleZone pressedZone() const { return m_pressedZone; }
    bool isShownPressed() const { return m_pressed; }

    void paint(DrawSurface&, int x, int y, int width, int height) override;
    bool onEvent(Component&, EventCode, long param1, long param2) override;

private:
    MainWindow& m_mainWindow;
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
