#pragma once

#include <QColor>
#include <QImage>

#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Small pictures are placed pixel by pixel: each row is a text whose characters name colours of
// a palette, so that the picture can be read (and changed) in the source as it looks.
using PixelRows = std::vector<std::string_view>;

class PixelPalette
{
public:
    PixelPalette(std::initializer_list<std::pair<const char, QColor>> colours);

    // The colour a character stands for; '.', ' ' and characters without a colour are
    // transparent.
    std::optional<QColor> colour(char key) const;

private:
    std::map<char, QColor> m_colours;
};

// A fully transparent picture, premultiplied ARGB as every picture is while it is drawn.
QImage blankImage(int width, int height);

// Sets the pixels of the rows with their top-left corner at (x, y); transparent characters
// leave the target as it was. Rows of different lengths are a mistake in the art and stop the
// program.
void stampPixels(QImage& target, int x, int y, const PixelRows& rows, const PixelPalette& palette);

// A picture exactly as large as the rows.
QImage pixelPicture(const PixelRows& rows, const PixelPalette& palette);

// The colour a given fraction of the way from one colour to another (alpha included).
QColor mixColours(const QColor& from, const QColor& to, double amount);

// Every colour turned into a grey of about the same lightness, squeezed towards the middle
// greys so that the picture looks switched off; alpha is kept.
QImage greyedImage(const QImage& picture);

// Transparent pixels within `thickness` pixels (the larger of the two distances) of an opaque
// one take the colour: a hard outline around the shape, for cursors that must show on any
// background.
QImage withOutline(const QImage& shape, const QColor& colour, int thickness);

// Draws `top` over `bottom` at (x, y).
void drawOver(QImage& bottom, int x, int y, const QImage& top);
