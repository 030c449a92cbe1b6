/*
 * Draws a bar of three stacked zones (preferences, refresh and connection) on its own canvas, and
 * turns left-button presses on them into main-window commands. The constructor makes this object
 * the canvas's painter and listener, and the destructor clears both. A press shows its zone
 * pressed. Moving with the button held turns that look off and on as the pointer leaves and
 * returns, and a release sends the zone's command only while the look is on.
 */
#include "presentation/SideBar.h"

#include "gfx/DrawSurface.h"
#include "gfx/Image.h"
#include "presentation/BarPainting.h"
#include "presentation/BarRequests.h"
#include "presentation/MainWindow.h"
#include "toolkit/CursorShape.h"

namespace {

// The refresh strip holds this many frames side by side: AnimationSteps 48 at 4 steps per frame
// gives frames 0 to 11.
constexpr int StripFrames = 12;

}

SideBar::SideBar(Toolkit& toolkit, MainWindow& mainWindow)
    : BarInput(mainWindow)
    , m_canvas(toolkit)
    , m_logo(Image::fromArtwork("sidebar-logo"))
    , m_refreshStrip(Image::fromArtwork("sidebar-refresh"))
    , m_offline(Image::fromArtwork("sidebar-offline"))
    , m_online(Image::fromArtwork("sidebar-online"))
{
    m_canvas.setBounds(nullptr, Rect { 0, 0, Width, Height });
    m_canvas.setPainter(this);
    m_canvas.setListener(this);
}

SideBar::~SideBar()
{
    m_canvas.setListener(nullptr);
    m_canvas.setPainter(nullptr);
}

SideZone SideBar::zoneAt(int y, int height)
{
    // Zones are measured from the bottom: with a height of 65, y 53 and above is Connection, 14 to
    // 52 is Refresh and 0 to 13 is Preferences.
    if (y > height - 13)
        return SideZone::Connection;
    if (y > height - 52)
        return SideZone::Refresh;
    return SideZone::Preferences;
}

const char* SideBar::tipText(SideZone zone, bool online, bool refreshing)
{
    switch (zone) {
    case SideZone::Preferences:
        return "Preferences";
    case SideZone::Refresh:
        return "Refresh";
    case SideZone::Connection:
        if (!online)
            return "Connect";
        return refreshing ? "Disconnect (Stop Refresh)" : "Disconnect";
    case SideZone::None:
        break;
    }
    return "";
}

bool SideBar::inside(Point client) const
{
    Rect bounds = m_canvas.bounds();
    return client.x >= 0 && client.y >= 0 && client.x < bounds.width() && client.y < bounds.height();
}

void SideBar::mouseMove(Point client, bool leftHeld)
{
    Rect bounds = m_canvas.bounds();
    // Outside the canvas the zone is None, so no tip shows and a held press is shown released.
    SideZone zone = inside(client) ? zoneAt(client.y, bounds.height()) : SideZone::None;
    if (!leftHeld) {
        if (zone != SideZone::None) {
            m_canvas.setCursor(CursorShape::Hand);
            // The tip goes at the client point moved by the canvas's bounds origin, 10 to the left
            // of the pointer.
            m_mainWindow.requests().showTip({ bounds.left + client.x - 10, bounds.top + client.y },
                tipText(zone, m_mainWindow.online(), m_mainWindow.refreshing()));
        }
        return;
    }
    if (m_pressedZone == SideZone::None)
        return;
    bool shown = zone == m_pressedZone;
    // Repaints only when the pressed look changes, not on every move.
    if (shown != m_pressed) {
        m_pressed = shown;
        m_canvas.repaint();
    }
}

void SideBar::leftDown(Point client)
{
    m_mainWindow.requests().command(BarCommand::Pressed);
    m_grab = client;
    SideZone zone = zoneAt(client.y, m_canvas.bounds().height());
    // A repaint is needed unless the same zone was already shown pressed.
    bool changed = zone != m_pressedZone || !m_pressed;
    m_pressedZone = zone;
    m_pressed = true;
    if (changed)
        m_canvas.repaint();
}

void SideBar::leftUp(Point)
{
    // A release after the look was switched off by dragging away sends no command. The state is
    // cleared before sending, so whatever the command triggers sees the bar released.
    SideZone zone = m_pressed ? m_pressedZone : SideZone::None;
    m_pressedZone = SideZone::None;
    m_pressed = false;
    switch (zone) {
    case SideZone::Preferences:
        m_mainWindow.requests().command(BarCommand::ShowPreferences);
        break;
    case SideZone::Refresh:
        m_mainWindow.requests().command(BarCommand::RefreshAll);
        break;
    case SideZone::Connection:
        // Asks for the opposite of the current state: 0 while online, 1 while offline.
        m_mainWindow.requests().command(BarCommand::SetOnline, m_mainWindow.online() ? 0 : 1);
        break;
    case SideZone::None:
        break;
    }
    m_canvas.repaint();
}

bool SideBar::advanceAnimation()
{
    m_animationCounter = (m_animationCounter + 1) % AnimationSteps;
    // True on every fourth step, exactly when counter/4 (the frame paint shows) changes: 3 to 4
    // moves frame 0 to 1, and 47 wrapping to 0 moves frame 11 back to 0.
    return m_animationCounter % 4 == 0;
}

void SideBar::paint(DrawSurface& surface, int, int, int width, int height)
{
    using namespace BarPainting;
    const int tops[] = { 0, 13, 52 };
    const int bottoms[] = { 13, 52, height };
    const SideZone zones[] = { SideZone::Preferences, SideZone::Refresh, SideZone::Connection };
    for (int i = 0; i < 3; ++i) {
        int top = tops[i];
        int bottom = bottoms[i];
        surface.gradient(GradientTop, GradientBottom, 0, top, width, bottom);
        line(surface, White, 0, top, width, top);
        line(surface, Black, 0, bottom - 1, width, bottom - 1);
        line(surface, White, 0, top, 0, bottom - 1);
        line(surface, Black, width - 1, top, width - 1, bottom);
        switch (zones[i]) {
        case SideZone::Preferences:
            centred(surface, m_logo.get(), 1, top + 1, width - 1, bottom - 1);
            break;
        case SideZone::Refresh:
            if (m_refreshStrip) {
                Size strip = m_refreshStrip->size();
                // Example: a strip 216 wide gives frames 18 wide, so counter 20 picks frame 5,
                // read from x 90 and centred in the band.
                int frameWidth = strip.width / StripFrames;
                int frame = m_animationCounter / 4;
                m_refreshStrip->drawPart(surface, (width - frameWidth) / 2,
                    top + (bottom - top - strip.height) / 2, frame * frameWidth, 0, frameWidth, strip.height);
            }
            break;
        case SideZone::Connection:
            centred(surface, m_mainWindow.online() ? m_online.get() : m_offline.get(), 1, top + 1, width - 1,
                bottom - 1);
            break;
        case SideZone::None:
            break;
        }
        // Pressed edges are drawn last, over the zone's picture.
        if (m_pressed && m_pressedZone == zones[i])
            pressedEdges(surface, 1, top + 1, width - 1, bottom - 1);
    }
}
