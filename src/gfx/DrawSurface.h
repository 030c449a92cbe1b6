#pragma once

#include "gfx/Colour.h"

#include <cstdint>
#include <memory>
#include <string_view>

class Brush;
class Font;
class Pen;
class QPainter;
class TextLineCache;

enum class TextWrap : unsigned char {
    SingleLine, // lines break only at line feeds
    WordBreak, // and between words where a line would pass the right edge
};

// Draws on a QPainter in device-independent pixels. Rectangles run from left, top up to (not
// including) right, bottom. Every shape is made of whole logical pixels: on a device with
// pixel ratio 2 a one-pixel line covers exactly the two by two device pixels of each of its
// pixels, unsmoothed; gradients change colour on every device row and text is drawn at the
// device's resolution.
//
// A surface starts with the null pen and the null (hollow) brush, the painter's font and
// black text, and no clipping. It restores the painter's state when destroyed; a painter it
// was handed stays its caller's. Used on the thread that owns the painter.
class DrawSurface
{
public:
    // The painter must be active.
    explicit DrawSurface(QPainter&);
    // Takes the painter (an image's own surface): it is ended and deleted with the surface.
    explicit DrawSurface(std::unique_ptr<QPainter>);
    ~DrawSurface();
    DrawSurface(const DrawSurface&) = delete;
    DrawSurface& operator=(const DrawSurface&) = delete;

    // None selects the null pen or brush: no outline, no fill.
    void selectPen(Pen*);
    void selectBrush(Brush*);
    // The font stays the caller's and must outlive its selection.
    void selectFont(const Font&);
    void setTextColor(Colour);
    Colour textColor() const { return m_textColour; }

    // Replaces the clipping with this rectangle; clearClip removes it.
    void clipTo(int left, int top, int right, int bottom);
    void clearClip();

    // The part of the surface this paint shows: a window repaints only what changed and clips
    // everything else away, so painters may skip what lies wholly outside. The whole surface
    // until set.
    void setPaintArea(int left, int top, int right, int bottom);
    // Whether drawing in the rectangle can change what this paint shows.
    bool showsAny(int left, int top, int right, int bottom) const;

    // Outline in the pen's colour along the rectangle's edge pixels, inside filled with the
    // brush's (the whole rectangle when there is no pen).
    void rectangle(int left, int top, int right, int bottom);
    // The pixels from the first point up to, not including, the second, in the pen's colour.
    void line(int x1, int y1, int x2, int y2);
    // UTF-8 text (bytes that are not UTF-8 drawn as Latin-1) in the selected font and the text
    // colour, from the rectangle's top left, clipped to it; a transparent background, and an
    // ampersand is an ampersand.
    void drawText(
        std::string_view text, int left, int top, int right, int bottom, TextWrap = TextWrap::SingleLine);
    // The same pixels as drawText of one line, from the cache's laid-out line for the text in
    // the selected font (made now when there is none).
    void drawText(TextLineCache&, std::string_view text, int left, int top, int right, int bottom);
    // Rows from the top colour to the bottom colour, interpolated in hue, lightness and
    // saturation (the hue without wrapping around). Equal colours are one rectangle with the
    // current pen; a gradient one row high is the top colour.
    void gradient(Colour topColour, Colour bottomColour, int left, int top, int right, int bottom);

    // False when the painter can no longer draw (copies to it fail).
    bool isActive() const;
    double devicePixelRatio() const { return m_pixelRatio; }
    // For the image and window code that draws what this layer does not offer.
    QPainter& painter() { return *m_painter; }

private:
    friend class Pen;
    friend class Brush;

    void fill(Colour, int left, int top, int right, int bottom);
    void prepareText();

    QPainter* m_painter;
    std::unique_ptr<QPainter> m_ownedPainter;
    bool m_active { false };
    double m_pixelRatio { 1 };
    // The selected pen and brush, told when this surface goes; their colours are copied.
    Pen* m_pen { nullptr };
    Brush* m_brush { nullptr };
    bool m_hasPen { false };
    bool m_hasBrush { false };
    Colour m_penColour;
    Colour m_brushColour;
    Colour m_textColour;
    uint64_t m_fontSerial { 0 };
    bool m_textPenSet { false };
    bool m_hasPaintArea { false };
    int m_areaLeft { 0 };
    int m_areaTop { 0 };
    int m_areaRight { 0 };
    int m_areaBottom { 0 };
};
