/*
 * Draws the main window's title bar and turns its mouse input into commands: three buttons at the
 * right edge, dragging the arrangement, and a double-click that minimizes. The constructor
 * registers the bar as the canvas's painter and listener, and the destructor removes both. A press
 * either marks a button pressed or starts a drag. Moves with the button held then track whether
 * the pointer is still over that button, or move the arrangement. Release sends the button's
 * command only if it is still shown pressed, then clears all three states. Paint reads the same
 * pressed state to draw the sunken edges.
 */
#include "presentation/TitleBar.h"

#include "gfx/DrawSurface.h"
#include "gfx/Image.h"
#include "presentation/BarPainting.h"
#include "presentation/BarRequests.h"
#include "presentation/MainWindow.h"
#include "toolkit/CursorShape.h"

#include <chrono>

namespace {

// The steady clock does not jump when the wall clock is set, so intervals between clicks stay
// correct.
int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}

TitleBar::TitleBar(Toolkit& toolkit, MainWindow& mainWindow)
    : BarInput(mainWindow)
    , m_canvas(toolkit)
    , m_help(Image::fromArtwork("titlebar-help"))
    , m_minimize(Image::fromArtwork("titlebar-minimize"))
    , m_exit(Image::fromArtwork("titlebar-exit"))
    , m_wordmark(Image::fromArtwork("wordmark"))
{
    m_canvas.setBounds(nullptr, Rect { 26, 0, 26 + Width, Height });
    m_canvas.setPainter(this);
    m_canvas.setListener(this);
}

TitleBar::~TitleBar()
{
    m_canvas.setListener(nullptr);
    m_canvas.setPainter(nullptr);
}

// The buttons fill the rightmost 39 pixels: at width 200, x 161 to 174 is Help, 175 to 187
// Minimize and 188 to 199 Exit.
TitleZone TitleBar::zoneAt(int x, int y, int width, int height)
{
    if (x < width - 39 || y < 0 || y > height)
        return TitleZone::None;
    if (x > width - 13)
        return TitleZone::Exit;
    if (x > width - 26)
        return TitleZone::Minimize;
    return TitleZone::Help;
}

const char* TitleBar::tipText(TitleZone zone)
{
    switch (zone) {
    case TitleZone::Help:
        return "Online Help";
    case TitleZone::Minimize:
        return "Minimize";
    case TitleZone::Exit:
        return "Exit Nimbrel";
    case TitleZone::None:
        break;
    }
    return "";
}

void TitleBar::mouseMove(Point client, bool leftHeld)
{
    Rect bounds = m_canvas.bounds();
    TitleZone zone = zoneAt(client.x, client.y, bounds.width(), bounds.height());
    // Without the button held, the cursor shows whether a click would press a button or move the
    // bar, and a tip names the button under it.
    if (!leftHeld) {
        m_canvas.setCursor(zone == TitleZone::None ? CursorShape::Move : CursorShape::Hand);
        if (zone != TitleZone::None && m_canvas.isVisible())
            m_mainWindow.requests().showTip(
                { bounds.left + client.x - 10, bounds.top + client.y }, tipText(zone));
        return;
    }
    // While a button is held, leaving it shows it raised and coming back shows it pressed;
    // repainting only on change.
    if (m_pressedZone != TitleZone::None) {
        bool shown = zone == m_pressedZone;
        if (shown != m_pressed) {
            m_pressed = shown;
            m_canvas.repaint();
        }
        return;
    }
    if (!m_dragging)
        return;
    // m_grab is not updated here, so each move passes on the difference from the press point.
    int dx = client.x - m_grab.x;
    int dy = client.y - m_grab.y;
    if (dx != 0 || dy != 0)
        m_mainWindow.moveArrangementBy(dx, dy);
}

void TitleBar::leftDown(Point client, int64_t nowMs)
{
    // Every press is reported first, whatever it lands on.
    m_mainWindow.requests().command(BarCommand::Pressed);
    m_grab = client;
    Rect bounds = m_canvas.bounds();
    TitleZone zone = zoneAt(client.x, client.y, bounds.width(), bounds.height());
    // The interval counts from any earlier press, including presses on the buttons, because the
    // time is stored before the zone check.
    int64_t sincePrevious = nowMs - m_lastClickTime;
    m_lastClickTime = nowMs;
    if (zone != TitleZone::None) {
        bool changed = zone != m_pressedZone || !m_pressed;
        m_pressedZone = zone;
        m_pressed = true;
        if (changed)
            m_canvas.repaint();
        return;
    }
    m_dragging = true;
    // A second press on the open bar within DoubleClickMs minimizes instead of starting a drag.
    if (sincePrevious < DoubleClickMs) {
        m_dragging = false;
        m_mainWindow.requests().command(BarCommand::Minimize);
    }
}

void TitleBar::leftDown(Point client)
{
    // Takes the time from the steady clock; the two-argument form lets the caller supply it.
    leftDown(client, steadyMs());
}

void TitleBar::leftUp(Point)
{
    // A command is sent only if the pointer is still over the pressed button at release.
    TitleZone zone = m_pressed ? m_pressedZone : TitleZone::None;
    bool wasDragging = m_dragging;
    m_pressedZone = TitleZone::None;
    m_pressed = false;
    m_dragging = false;
    switch (zone) {
    case TitleZone::Exit:
        m_mainWindow.requests().command(BarCommand::Exit);
        // Exit returns at once, with no bring-back and no repaint after it.
        return;
    case TitleZone::Minimize:
        m_mainWindow.requests().command(BarCommand::Minimize);
        break;
    case TitleZone::Help:
        m_mainWindow.requests().command(BarCommand::OnlineHelp);
        break;
    case TitleZone::None:
        break;
    }
    // An arrangement dragged off every screen comes back into the nearest work area.
    if (wasDragging)
        m_mainWindow.bringBackIfOffScreen();
    m_canvas.repaint();
}

void TitleBar::paint(DrawSurface& surface, int, int, int width, int height)
{
    using namespace BarPainting;
    // The gradient with black right and bottom edges and white top and left edges gives the bevel.
    surface.gradient(GradientTop, GradientBottom, 0, 0, width - 1, height - 1);
    line(surface, Black, width - 1, 0, width - 1, height);
    line(surface, Black, 0, height - 1, width, height - 1);
    line(surface, White, 0, 0, width - 1, 0);
    line(surface, White, 0, 0, 0, height - 1);
    // Stripes on every other row stop 37 pixels short of the right edge, before the buttons.
    for (int y = 1; y < height - 1; y += 2)
        line(surface, Stripe, 2, y, width - 37, y);
    if (m_wordmark)
        m_wordmark->draw(surface, 2, 1);

    const Image* images[] = { m_help.get(), m_minimize.get(), m_exit.get() };
    const TitleZone zones[] = { TitleZone::Help, TitleZone::Minimize, TitleZone::Exit };
    for (int i = 0; i < 3; ++i) {
        // Each button is 13 pixels wide from width minus 39, matching zoneAt: a black and a white
        // divider, then the image centred in the rest.
        int left = width - 39 + 13 * i;
        line(surface, Black, left, 0, left, height - 1);
        line(surface, White, left + 1, 1, left + 1, height - 1);
        centred(surface, images[i], left + 2, 0, left + 13, height - 1);
        if (m_pressed && m_pressedZone == zones[i])
            pressedEdges(surface, left + 2, 1, left + 13, height - 1);
    }
}
