/*
 * Wraps a QFont and its metrics behind a private struct. Each Font gets a serial from a
 * process-wide counter, so that a surface can tell whether a font is already selected. Sizes are
 * converted between points and pixels at 96 dots per inch.
 */
#include "gfx/Font.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "gfx/QtText.h"

namespace {

// Starts at 1, because a surface's font serial of 0 means it has selected no font.
std::atomic<uint64_t> s_nextSerial { 1 };

// 8 points gives 10.67, rounded to 11 pixels. The constructor raises a result of 0 or less to 1.
int pixelsForPoints(int points)
{
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

} // namespace

struct Font::QtFont
{
    explicit QtFont(const QFont& qfont)
        : font(qfont)
        , metrics(qfont)
    { }
    QFont font;
    QFontMetrics metrics;
};

Font::Font(std::string_view face, int points, FontWeight weight)
    : m_face(face)
    , m_points(points)
    , m_weight(weight)
    , m_serial(s_nextSerial++)
{
    QFont font(QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())));
    font.setPixelSize(std::max(1, pixelsForPoints(points)));
    font.setBold(weight == FontWeight::Bold);
    m_qt = std::make_unique<QtFont>(font);
}

// A font set in pixels has no point size, so the points are worked back from the pixels: 11 pixels
// gives 8.25, rounded to 8.
Font::Font(const QFont& font)
    : m_face(font.family().toStdString())
    , m_points(font.pointSize() > 0 ? font.pointSize()
                                    : static_cast<int>(std::lround(font.pixelSize() * 72.0 / 96.0)))
    , m_weight(font.bold() ? FontWeight::Bold : FontWeight::Normal)
    , m_serial(s_nextSerial++)
    , m_qt(std::make_unique<QtFont>(font))
{ }

Font::~Font() = default;

const Font& Font::messageFont(FontWeight weight)
{
    // Made once and never destroyed: the process ends with _Exit, and a font must not outlive
    // the application object it was made under.
    static const Font* normal = new Font(QGuiApplication::font());
    static const Font* bold = [] {
        QFont font = QGuiApplication::font();
        font.setBold(true);
        return new Font(font);
    }();
    return weight == FontWeight::Bold ? *bold : *normal;
}

int Font::pixelSize() const
{
    const QFont& font = m_qt->font;
    // QFont reports a pixel size only when the font was set in pixels; otherwise the size is
    // derived from the point size.
    return font.pixelSize() > 0 ? font.pixelSize()
                                : static_cast<int>(std::lround(font.pointSizeF() * 96 / 72));
}

int Font::height() const
{
    return m_qt->metrics.height();
}

int Font::ascent() const
{
    return m_qt->metrics.ascent();
}

Size Font::textSize(std::string_view text) const
{
    return { m_qt->metrics.horizontalAdvance(toQString(text)), m_qt->metrics.height() };
}

const QFont& Font::qfont() const
{
    return m_qt->font;
}

const QFontMetrics& Font::metrics() const
{
    return m_qt->metrics;
}

Size textSize(const Font* font, std::string_view text)
{
    return (font ? *font : Font::messageFont()).textSize(text);
}
