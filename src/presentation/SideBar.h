#pragma once

#include "presentation/BarInput.h"
#include "toolkit/Canvas.h"
#include "toolkit/Painter.h"

#include <memory>

class Image;
class MainWindow;

enum class SideZone : unsigned char { None, Preferences, Refresh, Connection };

// The strip left of the grid with the preferences, refresh and connection zones; the refresh
// zone turns while Tesks refresh. It does not drag the arrangement. User-interface thread only.
class SideBar final : public Painter, public BarInput
{
public:
    static constexpr int Width = 26;
    static constexpr int Height = 65;
    static constexpr int AnimationSteps = 48;

    SideBar(Toolkit&, MainWindow&);
    ~SideBar() override;

    Canvas& canvas() { return m_canvas; }
    static SideZone zoneAt(int y, int height);
    // The tip of a zone in the main window's state.
    static const char* tipText(SideZone, bool online, bool refreshing);

    void mouseMove(Point client, bool leftHeld) override;
    void leftDown(Point client) override;
    void leftUp(Point client) override;

    SideZone pressedZone() const { return m_pressedZone; }
    bool isShownPressed() const { return m_pressed; }
    // One step of the refresh animation; answers whether a new frame shows.
    bool advanceAnimation();
    void resetAnimation() { m_animationCounter = 0; }
    int animationCounter() const { return m_animationCounter; }

    void paint(DrawSurface&, int x, int y, int width, int height) override;

private:
    Canvas& barCanvas() override { return m_canvas; }

    bool inside(Point client) const;

    Canvas m_canvas;
    std::unique_ptr<Image> m_logo;
    std::unique_ptr<Image> m_refreshStrip;
    std::unique_ptr<Image> m_offline;
    std::unique_ptr<Image> m_online;
    SideZone m_pressedZone { SideZone::None };
    bool m_pressed { false };
    Point m_grab;
    int m_animationCounter { 0 };
};
