/*
 * Keeps laid-out QStaticText lines in a vector searched linearly by text, font serial and device
 * pixel ratio. draw lays out a missing line once and marks every line it draws; endPaint removes
 * the unmarked lines and clears the marks for the next paint.
 */
#include "gfx/TextLineCache.h"

#include "gfx/QtText.h"

#include <QPainter>
#include <QRect>
#include <QStaticText>
#include <QTextOption>

#include <algorithm>

struct TextLineCache::Line
{
    std::string text;
    uint64_t fontSerial;
    qreal ratio;
    QStaticText laidOut;
    bool used;
};

TextLineCache::TextLineCache() = default;

TextLineCache::~TextLineCache() = default;

bool TextLineCache::isCachable(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char byte) {
        return byte == '\n' || byte == '\r' || byte == '\t' || byte == '\f' || byte == '\v';
    });
}

void TextLineCache::draw(QPainter& painter, uint64_t fontSerial, std::string_view text, const QRect& rect)
{
    // A painter without a device counts as ratio 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1;
    auto found = std::find_if(m_lines.begin(), m_lines.end(), [&](const std::unique_ptr<Line>& line) {
        return line->fontSerial == fontSerial && line->ratio == ratio && line->text == text;
    });
    if (found == m_lines.end()) {
        auto line = std::make_unique<Line>(
            Line { std::string(text), fontSerial, ratio, QStaticText(toQString(text)), false });
        line->laidOut.setTextFormat(Qt::PlainText);
        line->laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        // The layout takes the painter's transform and font at the first draw; later draws with
        // the same key reuse it.
        line->laidOut.prepare(painter.transform(), painter.font());
        m_lines.push_back(std::move(line));
        found = m_lines.end() - 1;
    }
    Line& line = **found;
    line.used = true;
    // drawText clips only a text whose box does not fit the rectangle; so does this.
    const QSizeF size = line.laidOut.size();
    // Example: a 100 by 20 rectangle and a 120 by 16 text box do not fit, so the painter is saved,
    // clipped and restored around the draw.
    const bool clip = !QRectF(rect).contains(QRectF(QPointF(rect.left(), rect.top()), size));
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    painter.drawStaticText(QPointF(rect.left(), rect.top()), line.laidOut);
    if (clip)
        painter.restore();
}

void TextLineCache::endPaint()
{
    std::erase_if(m_lines, [](const std::unique_ptr<Line>& line) { return !line->used; });
    for (const std::unique_ptr<Line>& line : m_lines)
        line->used = false;
}
