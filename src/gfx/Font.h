#pragma once

#include "gfx/Size.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QFont;
class QFontMetrics;

enum class FontWeight : unsigned char {
    Normal,
    Bold,
};

// A font face at a size in points, drawn at 96 dots per inch: "Verdana" at 8 points is 11
// pixels high (the pixel size is points * 96 / 72, rounded). fontconfig picks a similar face
// where the named one is missing. A Font keeps its metrics, so measuring costs no set-up;
// it is used on one thread at a time (the user-interface thread for all painting).
class Font
{
public:
    Font(std::string_view face, int points, FontWeight = FontWeight::Normal);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The system's message font (QGuiApplication::font()) and a bold copy, made on first use
    // and kept until the process ends. Needs a QGuiApplication.
    static const Font& messageFont(FontWeight = FontWeight::Normal);

    const std::string& face() const { return m_face; }
    int points() const { return m_points; }
    FontWeight weight() const { return m_weight; }
    int pixelSize() const;
    // Ascent plus descent, the height of one line of text.
    int height() const;
    int ascent() const;

    // Width and height of a UTF-8 text on one line (bytes that are not UTF-8 count as
    // Latin-1); line breaks are not interpreted.
    Size textSize(std::string_view text) const;

    // Distinguishes fonts for the surfaces that cache the selected one.
    uint64_t serial() const { return m_serial; }
    const QFont& qfont() const;
    const QFontMetrics& metrics() const;

private:
    struct QtFont;
    explicit Font(const QFont&);

    std::string m_face;
    int m_points { 0 };
    FontWeight m_weight { FontWeight::Normal };
    uint64_t m_serial { 0 };
    std::unique_ptr<QtFont> m_qt;
};

// The text's size in the given font, or in the message font when none is given.
Size textSize(const Font*, std::string_view text);
