#pragma once

#include "gfx/Colour.h"
#include "gfx/DrawSurface.h"

#include <QImage>
#include <QPainter>

#include <ostream>
#include <set>
#include <utility>

// An image of one colour to paint on through a DrawSurface and read back, at any device
// pixel ratio. Sizes are logical; at() reads device pixels.
class TestCanvas
{
public:
    TestCanvas(int width, int height, Colour background, double ratio = 1)
        : m_image(int(width * ratio), int(height * ratio), QImage::Format_ARGB32_Premultiplied)
    {
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(QColor(background.red, background.green, background.blue));
    }

    template <typename Paint> void paint(Paint paint)
    {
        QPainter painter(&m_image);
        DrawSurface surface(painter);
        paint(surface);
    }

    Colour at(int deviceX, int deviceY) const
    {
        QRgb pixel = m_image.pixel(deviceX, deviceY);
        return { uint8_t(qRed(pixel)), uint8_t(qGreen(pixel)), uint8_t(qBlue(pixel)) };
    }
    int alphaAt(int deviceX, int deviceY) const { return qAlpha(m_image.pixel(deviceX, deviceY)); }

    // The device pixels that no longer have the colour.
    std::set<std::pair<int, int>> pixelsOtherThan(Colour colour) const
    {
        std::set<std::pair<int, int>> found;
        for (int y = 0; y < m_image.height(); ++y) {
            for (int x = 0; x < m_image.width(); ++x) {
                if (!(at(x, y) == colour))
                    found.insert({ x, y });
            }
        }
        return found;
    }

    const QImage& image() const { return m_image; }

private:
    QImage m_image;
};

inline std::ostream& operator<<(std::ostream& out, Colour colour)
{
    return out << int(colour.red) << '.' << int(colour.green) << '.' << int(colour.blue);
}
