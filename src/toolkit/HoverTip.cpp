#include "toolkit/HoverTip.h"

#include "gfx/Brush.h"
#include "gfx/DrawSurface.h"
#include "gfx/Font.h"
#include "gfx/Pen.h"
#include "toolkit/Canvas.h"
#include "toolkit/MonitorList.h"
#include "toolkit/Toolkit.h"

#include <algorithm>

namespace {

constexpr Colour tipBackground { 205, 212, 255 };
constexpr Colour tipBorder { 0, 0, 0 };
constexpr Colour tipRule { 141, 150, 208 };
// The tip opens right of and below the point by about a grid cell.
constexpr int pointOffsetX = 26;
constexpr int pointOffsetY = 13;
constexpr int aboveDistanceLimit = 30;

// The size of a text broken into lines at line feeds, and at spaces where a line would pass
// the width: the width by the lines' height when any line had to break, else the widest
// line's width.
Size wrappedTextSize(const Font& font, std::string_view text, int width)
{
    const int lineHeight = font.height();
    int lines = 0;
    int widest = 0;
    bool broke = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view paragraph = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.remove_suffix(1);
        ++lines;
        int paragraphWidth = font.textSize(paragraph).width;
        widest = std::max(widest, paragraphWidth);
        if (paragraphWidth > width) {
            broke = true;
            // Greedy: as many words on a line as fit; a word wider than the line stands alone.
            size_t lineStart = 0;
            bool lineHasWord = false;
            size_t wordStart = 0;
            while (wordStart < paragraph.size()) {
                size_t wordEnd = std::min(paragraph.find(' ', wordStart), paragraph.size());
                if (lineHasWord && font.textSize(paragraph.substr(lineStart, wordEnd - lineStart)).width > width) {
                    ++lines;
                    lineStart = wordStart;
                }
                lineHasWord = true;
                wordStart = wordEnd + 1;
            }
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    if (broke)
        return { width, lines * lineHeight };
    return { widest, lines * lineHeight };
}

}

HoverTip::HoverTip(Toolkit& toolkit, MonitorList& monitors)
    : m_toolkit(toolkit)
    , m_monitors(monitors)
    , m_canvas(std::make_unique<Canvas>(toolkit))
{
    m_canvas->setTopmost(true);
    m_canvas->setPainter(this);
    m_canvas->setListener(this);
}

HoverTip::~HoverTip()
{
    m_canvas->setListener(nullptr);
    m_canvas->setPainter(nullptr);
}

const Font& HoverTip::font()
{
    // Made with the first tip: fonts need the window system running.
    if (!m_font)
        m_font = std::make_unique<Font>("Verdana", 8);
    return *m_font;
}

void HoverTip::showTip(
    int x, int y, std::optional<std::string_view> title, std::optional<std::string_view> body, int kind)
{
    if (!title) {
        if (m_title && !m_title->empty())
            m_title->clear();
        m_body.clear();
        m_showCountdown = 0;
        m_canvas->setVisible(false);
        if (m_recentlyShown)
            m_graceCountdown = GraceTicks;
        return;
    }
    m_kind = kind;
    m_measured = {};
    m_title = std::string(*title);
    m_body = body ? std::string(*body) : std::string();
    Size size = measure(MeasureWidth);
    m_area = placement(x, y, size);
    m_canvas->setBounds(nullptr, m_area);
    if (m_recentlyShown) {
        m_graceCountdown = GraceTicks;
        m_showCountdown = 0;
        m_canvas->setVisible(!m_title->empty() || !m_body.empty());
    } else {
        m_showCountdown = ShowDelayTicks;
    }
    m_canvas->repaint();
}

Rect HoverTip::placement(int x, int y, Size size)
{
    Rect wanted { x + pointOffsetX, y + pointOffsetY, 0, 0 };
    wanted.right = wanted.left + size.width + 8;
    wanted.bottom = wanted.top + size.height + 4;
    Rect fitted = m_monitors.fitToWorkArea(wanted);
    if (fitted.top != wanted.top) {
        // Pushed up by the bottom of the screen: the tip goes above the point instead, so that
        // it never covers what the pointer rests on.
        int distance = std::min(y + pointOffsetX - fitted.top, aboveDistanceLimit);
        fitted.bottom = y - distance;
        fitted.top = fitted.bottom - size.height - 4;
        // Taller than the room above the point (a very long headline): cut at the top of the
        // work area, or put back below the point and cut at its bottom, whichever shows more.
        Rect area = m_monitors.workAreaAt({ x, y }).value_or(m_monitors.workAreaAtCursor());
        if (fitted.top < area.top) {
            int roomAbove = fitted.bottom - area.top;
            int roomBelow = area.bottom - wanted.top;
            if (roomAbove >= roomBelow) {
                fitted.top = area.top;
            } else {
                fitted.top = wanted.top;
                fitted.bottom = area.bottom;
            }
        }
    }
    return fitted;
}

void HoverTip::showBarTip(int x, int y, std::string_view title)
{
    if (m_title && *m_title == title)
        return;
    showTip(x, y, title, std::nullopt, 0);
}

void HoverTip::hideTip()
{
    m_canvas->setVisible(false);
    m_kind = 0;
    if (m_title)
        m_title->clear();
    m_body.clear();
    m_showCountdown = 0;
}

void HoverTip::restartDelay()
{
    if (m_showCountdown > 0)
        m_showCountdown = ShowDelayTicks;
    m_recentlyShown = false;
}

bool HoverTip::isShown() const
{
    return m_canvas->isVisible();
}

bool HoverTip::isActive() const
{
    return m_showCountdown > 0 || m_graceCountdown > 0 || m_canvas->isVisible();
}

bool HoverTip::pointerLeft(Point pointer) const
{
    // Measured from where the tip placed itself, not from the canvas's bounds: while the
    // window is being mapped the window system reports positions (its frame's origin, an
    // earlier place) that are not where the tip shows, and a tip judged by one would be
    // hidden under a resting pointer.
    const Rect& area = m_area;
    return pointer.x < area.left - LeaveDistance || pointer.x > area.right - 1 + LeaveDistance
        || pointer.y < area.top - LeaveDistance || pointer.y > area.bottom - 1 + LeaveDistance;
}

void HoverTip::tick()
{
    if (m_showCountdown > 0 && --m_showCountdown == 0) {
        m_recentlyShown = true;
        if ((m_title && !m_title->empty()) || !m_body.empty())
            m_canvas->setVisible(true);
    }
    if (m_canvas->isVisible()) {
        if (pointerLeft(m_toolkit.cursorPosition()))
            hideTip();
        // The grace period runs from the moment the tip was last visible.
        m_graceCountdown = GraceTicks;
    }
    if (m_graceCountdown > 0 && --m_graceCountdown == 0)
        m_recentlyShown = false;
}

Size HoverTip::measure(int widthHint)
{
    if (!m_title || m_title->empty())
        return {};
    const int room = widthHint - 8;
    if (m_measured.room == room)
        return m_measured.size;
    const Font& tipFont = font();
    Size title = tipFont.textSize(*m_title);
    if (title.width > room && room > 0) {
        // One line more for every further room's width of overflow.
        const int lineHeight = title.height;
        while (title.width > room) {
            title.height += lineHeight;
            title.width -= room;
        }
        title.width = room;
    }
    Size body = m_body.empty() ? Size {} : wrappedTextSize(tipFont, m_body, room);
    Size size { std::max(title.width, body.width), title.height + (m_body.empty() ? 0 : body.height + 9) };
    m_measured = { room, size, title.height };
    return size;
}

void HoverTip::paint(DrawSurface& surface, int x, int y, int width, int height)
{
    if (!m_title || m_title->empty())
        return;
    measure(MeasureWidth);
    Pen border(tipBorder);
    Brush fill(tipBackground);
    surface.selectPen(&border);
    surface.selectBrush(&fill);
    surface.rectangle(x, y, x + width, y + height);
    surface.selectBrush(nullptr);
    surface.selectFont(font());
    surface.setTextColor(tipBorder);
    surface.drawText(*m_title, x + 4, y + 2, x + width - 4, y + height - 2, TextWrap::WordBreak);
    if (m_body.empty()) {
        surface.selectPen(nullptr);
        return;
    }
    const int titleHeight = m_measured.titleHeight;
    surface.drawText(m_body, x + 4, y + titleHeight + 11, x + width - 4, y + height - 2, TextWrap::WordBreak);
    Pen rule(tipRule);
    surface.selectPen(&rule);
    surface.line(x + 4, y + titleHeight + 6, x + width - 4, y + titleHeight + 6);
    surface.selectPen(nullptr);
}

bool HoverTip::onEvent(Component&, EventCode code, long, long)
{
    if (code != EventCode::MouseMove)
        hideTip();
    return true;
}
