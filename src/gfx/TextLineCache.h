#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QRect;

// Single lines of text laid out once and drawn again from their glyphs: the item titles of a
// tile that are drawn at every step of a scroll. A line is known by its text, its font and the
// device pixel ratio, so a changed text, font or screen finds no line and lays out afresh;
// colours are the painter's at each draw. Lines that a whole paint did not draw are dropped at
// its end (endPaint), so the cache holds about what shows.
//
// Drawn through DrawSurface::drawText(TextLineCache&, ...). Used on the thread that paints.
class TextLineCache
{
public:
    TextLineCache();
    ~TextLineCache();
    TextLineCache(const TextLineCache&) = delete;
    TextLineCache& operator=(const TextLineCache&) = delete;

    // Drops the lines that no draw used since the last call.
    void endPaint();
    size_t size() const { return m_lines.size(); }

private:
    friend class DrawSurface;
    struct Line;

    // Draws the line (laid out in the painter's font the first time) as QPainter::drawText with
    // a rectangle draws one line, aligned to its top left and clipped to it.
    void draw(QPainter&, uint64_t fontSerial, std::string_view text, const QRect&);
    // False for texts a single laid-out line would not draw as drawText does (line breaks, tabs).
    static bool isCachable(std::string_view text);

    std::vector<std::unique_ptr<Line>> m_lines;
};
