/*
 * Shared helpers for the artwork. A pixel picture is a blank premultiplied image stamped with text
 * rows, each character looked up in a PixelPalette. The other functions mix colours, grey out,
 * outline and layer finished pictures.
 */
#include "PixelArt.h"

#include <QPainter>

#include <cstdio>
#include <cstdlib>

PixelPalette::PixelPalette(std::initializer_list<std::pair<const char, QColor>> colours)
    : m_colours(colours)
{ }

std::optional<QColor> PixelPalette::colour(char key) const
{
    // These two characters are checked before the map, so they stay transparent even if a palette
    // gives them a colour.
    if (key == '.' || key == ' ')
        return std::nullopt;
    auto found = m_colours.find(key);
    if (found == m_colours.end())
        return std::nullopt;
    return found->second;
}

QImage blankImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void stampPixels(QImage& target, int x, int y, const PixelRows& rows, const PixelPalette& palette)
{
    for (size_t row = 0; row < rows.size(); ++row) {
        // Each row is compared with row 0, so an empty list never enters the loop. On a mismatch
        // the rows before it are already stamped when the program exits with status 2.
        if (rows[row].size() != rows[0].size()) {
            std::fprintf(stderr, "draw-artwork: row %zu of a pixel picture is %zu long, not %zu\n", row,
                rows[row].size(), rows[0].size());
            std::exit(2);
        }
        for (size_t column = 0; column < rows[row].size(); ++column) {
            auto colour = palette.colour(rows[row][column]);
            int px = x + int(column);
            int py = y + int(row);
            // Pixels that fall outside the target are dropped, so rows may be stamped partly off
            // an edge, for example at a negative x.
            if (colour && px >= 0 && py >= 0 && px < target.width() && py < target.height())
                target.setPixelColor(px, py, *colour);
        }
    }
}

QImage pixelPicture(const PixelRows& rows, const PixelPalette& palette)
{
    // The width comes from row 0; with no rows the picture is 0 by 0.
    QImage picture = blankImage(rows.empty() ? 0 : int(rows[0].size()), int(rows.size()));
    stampPixels(picture, 0, 0, rows, palette);
    return picture;
}

QColor mixColours(const QColor& from, const QColor& to, double amount)
{
    // Each channel, alpha included, moves linearly: amount 0 gives `from` and 1 gives `to`. A
    // channel going from 0 to 1 at 0.25 gives 0.25.
    auto channel = [amount](double a, double b) { return a + (b - a) * amount; };
    return QColor::fromRgbF(float(channel(from.redF(), to.redF())),
        float(channel(from.greenF(), to.greenF())), float(channel(from.blueF(), to.blueF())),
        float(channel(from.alphaF(), to.alphaF())));
}

QImage greyedImage(const QImage& picture)
{
    // The work is done in straight ARGB32, and the result is converted back to the premultiplied
    // format that blankImage uses.
    QImage grey = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            QColor colour = grey.pixelColor(x, y);
            double lightness = 0.299 * colour.redF() + 0.587 * colour.greenF() + 0.114 * colour.blueF();
            // Lightness 0 maps to 70 and lightness 1 to 210, so no pixel turns pure black or
            // white. Pure red has lightness 0.299, giving int(70 + 41.86 + 0.5) = 112.
            int level = int(70 + lightness * 140 + 0.5);
            grey.setPixelColor(x, y, QColor(level, level, level, colour.alpha()));
        }
    }
    return grey.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage withOutline(const QImage& shape, const QColor& colour, int thickness)
{
    // Opacity is read from `shape`, not from `result`, so outline pixels already set never widen
    // the outline further.
    QImage result = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto opaque = [&shape](int x, int y) {
        return x >= 0 && y >= 0 && x < shape.width() && y < shape.height() && qAlpha(shape.pixel(x, y)) > 127;
    };
    for (int y = 0; y < shape.height(); ++y) {
        for (int x = 0; x < shape.width(); ++x) {
            // Only fully transparent pixels can become outline, while a neighbour counts as opaque
            // only above alpha 127. Half-transparent edge pixels are left as they are.
            if (qAlpha(shape.pixel(x, y)) != 0)
                continue;
            bool near = false;
            // The neighbourhood is a square: thickness 1 checks the 3 by 3 block around the pixel.
            for (int dy = -thickness; dy <= thickness && !near; ++dy)
                for (int dx = -thickness; dx <= thickness && !near; ++dx)
                    near = opaque(x + dx, y + dy);
            if (near)
                result.setPixelColor(x, y, colour);
        }
    }
    return result;
}

void drawOver(QImage& bottom, int x, int y, const QImage& top)
{
    // The painter draws with its default source-over mode and ends when it goes out of scope, so
    // `bottom` is finished when the call returns.
    QPainter painter(&bottom);
    painter.drawImage(x, y, top);
}
