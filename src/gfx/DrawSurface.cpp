/*
 * Implements the pixel-exact drawing layer over QPainter. Rectangles, lines and gradients are
 * built from fillRect calls on whole logical pixels, and text is drawn by QPainter with a pen set
 * only when needed. A pen or brush and the surface it is selected into point at each other, and
 * each side clears the link when it goes, so either may be destroyed first. The surface caches the
 * font serial and text colour it has set, to skip repeated painter calls. Shapes and text draw
 * nothing when the painter was inactive at construction.
 */
#include "gfx/DrawSurface.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gfx/Brush.h"
#include "gfx/Font.h"
#include "gfx/Pen.h"
#include "gfx/QtText.h"
#include "gfx/TextLineCache.h"

namespace {

QColor toQColor(Colour colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

// a / b rounded to the nearest integer, halves away from zero; b > 0.
int divideRounded(int a, int b)
{
    // For example, 5/2 gives (10+2)/4 = 3 and -5/2 gives -3. This places each step of a sloped
    // line on the nearest pixel.
    return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b));
}

HslColour interpolate(const HslColour& a, const HslColour& b, int step, int last)
{
    // A linear blend: step 0 gives a and step == last gives b. last must be positive, which the
    // gradient's row counts of two or more ensure.
    auto mix = [&](double from, double to) { return (from * (last - step) + to * step) / last; };
    return { mix(a.hue, b.hue), mix(a.lightness, b.lightness), mix(a.saturation, b.saturation) };
}

} // namespace

Pen::~Pen()
{
    if (m_surface)
        m_surface->selectPen(nullptr);
}

Brush::~Brush()
{
    if (m_surface)
        m_surface->selectBrush(nullptr);
}

DrawSurface::DrawSurface(QPainter& painter)
    : m_painter(&painter)
{
    // On an inactive painter the surface stays inactive and changes nothing, so its destructor has
    // nothing to restore.
    if (!m_painter->isActive())
        return;
    m_active = true;
    m_pixelRatio = m_painter->device()->devicePixelRatio();
    // Saved so that the destructor's restore undoes the hints, modes and brush set here, and any
    // font or clip set later.
    m_painter->save();
    // Whole pixels only: shapes are filled rectangles on the device pixels they cover.
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->setBackgroundMode(Qt::TransparentMode);
    m_painter->setBrush(Qt::NoBrush);
}

DrawSurface::DrawSurface(std::unique_ptr<QPainter> painter)
    : DrawSurface(*painter)
{
    // Moving the unique_ptr leaves the painter object where it was, so m_painter, set by the
    // delegated constructor, still points at it.
    m_ownedPainter = std::move(painter);
}

DrawSurface::~DrawSurface()
{
    // Unlinks the pen and brush so that their destructors do not call back into a destroyed
    // surface.
    if (m_pen && m_pen->m_surface == this)
        m_pen->m_surface = nullptr;
    if (m_brush && m_brush->m_surface == this)
        m_brush->m_surface = nullptr;
    // A caller that ended its painter first has nothing left to restore.
    if (m_active && m_painter->isActive())
        m_painter->restore();
    if (m_ownedPainter && m_ownedPainter->isActive())
        m_ownedPainter->end();
}

void DrawSurface::selectPen(Pen* pen)
{
    // Unlinks the outgoing pen so that its destructor no longer resets this surface.
    if (m_pen && m_pen->m_surface == this)
        m_pen->m_surface = nullptr;
    m_pen = pen;
    m_hasPen = pen != nullptr;
    if (!pen)
        return;
    // A pen remembers one surface; one it leaves keeps drawing in its colour.
    if (pen->m_surface && pen->m_surface != this)
        pen->m_surface->m_pen = nullptr;
    pen->m_surface = this;
    m_penColour = pen->colour();
}

void DrawSurface::selectBrush(Brush* brush)
{
    if (m_brush && m_brush->m_surface == this)
        m_brush->m_surface = nullptr;
    m_brush = brush;
    m_hasBrush = brush != nullptr;
    if (!brush)
        return;
    if (brush->m_surface && brush->m_surface != this)
        brush->m_surface->m_brush = nullptr;
    brush->m_surface = this;
    m_brushColour = brush->colour();
}

void DrawSurface::selectFont(const Font& font)
{
    // Skips setFont when the same font is already selected. On an inactive surface the serial is
    // left unchanged.
    if (font.serial() == m_fontSerial || !m_active)
        return;
    m_fontSerial = font.serial();
    m_painter->setFont(font.qfont());
}

void DrawSurface::setTextColor(Colour colour)
{
    if (colour == m_textColour)
        return;
    m_textColour = colour;
    // Only marks the painter's pen as stale; prepareText sets it before the next text. Shapes draw
    // with fillRect and never use that pen.
    m_textPenSet = false;
}

void DrawSurface::clipTo(int left, int top, int right, int bottom)
{
    if (!m_active)
        return;
    // A reversed rectangle becomes an empty clip, which hides all later drawing.
    m_painter->setClipRect(QRect(left, top, std::max(0, right - left), std::max(0, bottom - top)));
}

void DrawSurface::clearClip()
{
    if (m_active)
        m_painter->setClipping(false);
}

void DrawSurface::setPaintArea(int left, int top, int right, int bottom)
{
    m_hasPaintArea = true;
    m_areaLeft = left;
    m_areaTop = top;
    m_areaRight = right;
    m_areaBottom = bottom;
}

bool DrawSurface::showsAny(int left, int top, int right, int bottom) const
{
    // For example, with the area 0,0,100,100, the rectangle 100,0,200,50 shows nothing, because
    // its left edge 100 is not below the area's right edge 100.
    if (!m_hasPaintArea)
        return right > left && bottom > top;
    return std::max(left, m_areaLeft) < std::min(right, m_areaRight)
        && std::max(top, m_areaTop) < std::min(bottom, m_areaBottom);
}

void DrawSurface::fill(Colour colour, int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    m_painter->fillRect(QRect(left, top, right - left, bottom - top), toQColor(colour));
}

void DrawSurface::rectangle(int left, int top, int right, int bottom)
{
    if (!m_active || right <= left || bottom <= top)
        return;
    if (!m_hasPen) {
        if (m_hasBrush)
            fill(m_brushColour, left, top, right, bottom);
        return;
    }
    // The top and bottom rows span the full width. The side columns leave those rows out, so no
    // pixel is filled twice.
    fill(m_penColour, left, top, right, top + 1);
    fill(m_penColour, left, bottom - 1, right, bottom);
    fill(m_penColour, left, top + 1, left + 1, bottom - 1);
    fill(m_penColour, right - 1, top + 1, right, bottom - 1);
    if (m_hasBrush)
        fill(m_brushColour, left + 1, top + 1, right - 1, bottom - 1);
}

void DrawSurface::line(int x1, int y1, int x2, int y2)
{
    if (!m_active || !m_hasPen)
        return;
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    // Horizontal and vertical lines are one fill each. A leftward line covers x2+1 to x1, so the
    // first point is drawn and the second is not: 5,0 to 2,0 fills x 3 to 5.
    if (dy == 0) {
        if (dx > 0)
            fill(m_penColour, x1, y1, x2, y1 + 1);
        else if (dx < 0)
            fill(m_penColour, x2 + 1, y1, x1 + 1, y1 + 1);
        return;
    }
    if (dx == 0) {
        if (dy > 0)
            fill(m_penColour, x1, y1, x1 + 1, y2);
        else
            fill(m_penColour, x1, y2 + 1, x1 + 1, y1 + 1);
        return;
    }
    // Pass 1: the pixels of the line, one per step along its longer axis. Pass 2 (folded in):
    // pixels that continue a row or column are filled as one run.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const bool alongX = std::abs(dx) >= std::abs(dy);
    int runX = x1, runY = y1, runLength = 1;
    auto flush = [&] {
        if (alongX) {
            // A run grows in the direction of travel, so for a leftward line runX is its right
            // end.
            int from = dx > 0 ? runX : runX - runLength + 1;
            fill(m_penColour, from, runY, from + runLength, runY + 1);
        } else {
            int from = dy > 0 ? runY : runY - runLength + 1;
            fill(m_penColour, runX, from, runX + 1, from + runLength);
        }
    };
    // Step 0 is the first point itself, and step == steps, the end point, is never reached. For
    // example, 0,0 to 4,2 fills 0,0, then x 1..2 on row 1, then 3,2.
    for (int step = 1; step < steps; ++step) {
        int x = x1 + divideRounded(step * dx, steps);
        int y = y1 + divideRounded(step * dy, steps);
        if ((alongX && y == runY) || (!alongX && x == runX)) {
            ++runLength;
            continue;
        }
        flush();
        runX = x;
        runY = y;
        runLength = 1;
    }
    flush();
}

void DrawSurface::prepareText()
{
    if (m_textPenSet)
        return;
    m_painter->setPen(toQColor(m_textColour));
    m_textPenSet = true;
}

void DrawSurface::drawText(std::string_view text, int left, int top, int right, int bottom, TextWrap wrap)
{
    if (!m_active || text.empty() || right <= left || bottom <= top)
        return;
    prepareText();
    int flags = Qt::AlignLeft | Qt::AlignTop;
    if (wrap == TextWrap::WordBreak)
        flags |= Qt::TextWordWrap;
    m_painter->drawText(QRect(left, top, right - left, bottom - top), flags, toQString(text));
}

void DrawSurface::drawText(
    TextLineCache& lines, std::string_view text, int left, int top, int right, int bottom)
{
    // A font the surface did not select (the painter's own) has no serial to know it by.
    if (m_fontSerial == 0 || !TextLineCache::isCachable(text)) {
        drawText(text, left, top, right, bottom);
        return;
    }
    if (!m_active || text.empty() || right <= left || bottom <= top)
        return;
    prepareText();
    lines.draw(*m_painter, m_fontSerial, text, QRect(left, top, right - left, bottom - top));
}

void DrawSurface::gradient(Colour topColour, Colour bottomColour, int left, int top, int right, int bottom)
{
    if (!m_active)
        return;
    if (topColour == bottomColour) {
        // One rectangle with the current pen and, for the moment, a brush of the colour.
        const bool hadBrush = m_hasBrush;
        const Colour brushColour = m_brushColour;
        m_hasBrush = true;
        m_brushColour = topColour;
        rectangle(left, top, right, bottom);
        m_hasBrush = hadBrush;
        m_brushColour = brushColour;
        return;
    }
    const int rows = bottom - top;
    if (rows <= 0 || right <= left)
        return;
    // A single row would make the interpolation divide by zero, so it takes the top colour.
    if (rows == 1) {
        fill(topColour, left, top, right, bottom);
        return;
    }
    const HslColour a = toHsl(topColour);
    const HslColour b = toHsl(bottomColour);
    if (m_pixelRatio == 1) {
        // At ratio 1 each logical row is one device row. The colours run from the top colour at
        // row 0 to the bottom colour at row rows - 1.
        for (int row = 0; row < rows; ++row)
            fill(toRgb(interpolate(a, b, row, rows - 1)), left, top + row, right, top + row + 1);
        return;
    }
    // One colour per device row. The painter rounds each row's edges to device pixels, so
    // neighbouring rows neither overlap nor leave a gap.
    const int deviceRows = std::max(2, static_cast<int>(std::lround(rows * m_pixelRatio)));
    // For example, 10 rows at ratio 1.5 give 15 device rows, each two thirds of a logical pixel
    // high.
    const double rowHeight = static_cast<double>(rows) / deviceRows;
    const QRectF band(left, top, right - left, rowHeight);
    for (int row = 0; row < deviceRows; ++row) {
        Colour colour = toRgb(interpolate(a, b, row, deviceRows - 1));
        m_painter->fillRect(band.translated(0, row * rowHeight), toQColor(colour));
    }
}

bool DrawSurface::isActive() const
{
    return m_active && m_painter->isActive();
}
