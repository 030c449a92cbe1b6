// Paints one tile-like picture of 182 by 52 pixels through the drawing layer and again with
// plain QPainter calls, alternately in the same run, and prints the median time per paint of
// each, their ratio beside the goal (the layer costs at most 1.2 times plain QPainter) and how
// many pixels the two pictures differ in. Each paint starts its own QPainter, as a paint event
// does; fonts and the tiled image are made once, as the program keeps them.
//
// Each figure is one entry of the list in main(). The whole-tile figures paint a real document
// of 50 items through the tile painter, resting and hovered (the frame half faded, an item in
// the focus colour), against the same plain picture: the goal is at most 3 times its cost.
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "gfx/Colour.h"
#include "gfx/DrawSurface.h"
#include "gfx/Font.h"
#include "gfx/Image.h"
#include "gfx/Pen.h"
#include "presentation/DocumentTileContent.h"
#include "presentation/SkinRegistry.h"
#include "presentation/TilePainter.h"
#include "presentation/TileResources.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Width = 182;
constexpr int Height = 52;
constexpr int ItemsLeft = 26;

// The default skin's fresh colours.
constexpr Colour BaseTop { 116, 103, 196 };
constexpr Colour BaseBottom { 94, 80, 176 };
constexpr Colour Highlight { 184, 176, 236 };
constexpr Colour Shadow { 50, 42, 96 };
constexpr Colour TextColour { 255, 255, 255 };
constexpr Colour ViewedColour { 172, 163, 229 };

const char* const Headlines[10] = {
    "Council approves the new river crossing after a long debate",
    "Storm warning for the coast tonight",
    "Caf\xC3\xA9 owners welcome the longer opening hours",
    "Markets close higher as energy prices fall",
    "\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8: the evening summary",
    "Library reopens after two years of repairs",
    "Local team wins the cup in extra time",
    "Rail strike called off at the last minute",
    "Scientists map the deepest part of the lake",
    "Weekend weather: sun, then showers",
};

// Two columns of five lines, each line in its own rectangle, clipped there.
struct LineBox
{
    int left, top, right, bottom;
};
LineBox lineBox(int line)
{
    const int column = line / 5;
    const int columnWidth = (Width - ItemsLeft) / 2;
    const int left = ItemsLeft + column * columnWidth;
    const int top = 1 + (line % 5) * 10;
    return { left, top, left + columnWidth - 1, top + 11 };
}

QColor toQColor(Colour colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

Colour gradientRow(const HslColour& top, const HslColour& bottom, int row, int last)
{
    auto mix = [&](double a, double b) { return (a * (last - row) + b * row) / last; };
    return toRgb({ mix(top.hue, bottom.hue), mix(top.lightness, bottom.lightness),
        mix(top.saturation, bottom.saturation) });
}

// A 20 by 5 band of purples, like the default skin's fresh grab tile.
QImage grabTile()
{
    QImage tile(20, 5, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 20; ++x)
            tile.setPixel(x, y, qRgb(120 + 10 * y, 100 + (x % 4) * 8, 200 - 6 * y));
    }
    return tile;
}

class LayerPicture
{
public:
    LayerPicture()
        : m_tile(std::make_unique<Image>(grabTile()))
    { }

    void paint(QPainter& painter)
    {
        DrawSurface surface(painter);
        surface.gradient(BaseTop, BaseBottom, 0, 0, Width, Height);
        m_tile->drawTiled(surface, 1, 1, Width, m_tile->size().height);

        surface.selectFont(m_bold);
        surface.setTextColor(TextColour);
        surface.drawText("12", 6, 30, 20, 45);
        {
            Pen shadow(Shadow);
            surface.selectPen(&shadow);
            surface.line(Width - 1, 0, Width - 1, Height);
            surface.line(0, Height - 1, Width, Height - 1);
            surface.line(Width - 2, Height - 5, Width - 6, Height - 1);
            Pen highlight(Highlight);
            surface.selectPen(&highlight);
            surface.line(0, 0, 0, Height - 1);
            surface.line(0, 0, Width - 1, 0);
            surface.line(Width - 2, Height - 4, Width - 5, Height - 1);
            surface.line(Width - 2, Height - 2, Width - 3, Height - 1);
        }
        surface.selectFont(m_normal);
        for (int line = 0; line < 10; ++line) {
            const LineBox box = lineBox(line);
            surface.setTextColor(line % 3 == 0 ? ViewedColour : TextColour);
            surface.drawText(Headlines[line], box.left, box.top, box.right, box.bottom);
        }
    }

private:
    Font m_normal { "Verdana", 8 };
    Font m_bold { "Verdana", 8, FontWeight::Bold };
    std::unique_ptr<Image> m_tile;
};

// What a careful hand-written Qt painter draws for the same picture.
class PlainPicture
{
public:
    PlainPicture()
        : m_tile(grabTile())
    {
        m_normal.setPixelSize(11);
        m_bold.setPixelSize(11);
        m_bold.setBold(true);
    }

    void paint(QPainter& painter)
    {
        const HslColour top = toHsl(BaseTop);
        const HslColour bottom = toHsl(BaseBottom);
        // One colour per device row, so that the gradient stays smooth at any pixel ratio.
        const int rows = static_cast<int>(Height * painter.device()->devicePixelRatio());
        const double rowHeight = static_cast<double>(Height) / rows;
        for (int row = 0; row < rows; ++row)
            painter.fillRect(QRectF(0, row * rowHeight, Width, rowHeight),
                toQColor(gradientRow(top, bottom, row, rows - 1)));
        for (int x = 1; x < 1 + Width; x += m_tile.width())
            painter.drawImage(x, 1, m_tile);

        painter.setFont(m_bold);
        painter.setPen(toQColor(TextColour));
        painter.drawText(QRect(6, 30, 14, 15), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("12"));
        // One-pixel lines drawn as rectangles of whole pixels, the end point left out.
        const QColor shadow = toQColor(Shadow);
        const QColor highlight = toQColor(Highlight);
        painter.fillRect(QRect(Width - 1, 0, 1, Height), shadow);
        painter.fillRect(QRect(0, Height - 1, Width, 1), shadow);
        for (int step = 0; step < 4; ++step)
            painter.fillRect(QRect(Width - 2 - step, Height - 5 + step, 1, 1), shadow);
        painter.fillRect(QRect(0, 0, 1, Height - 1), highlight);
        painter.fillRect(QRect(0, 0, Width - 1, 1), highlight);
        for (int step = 0; step < 3; ++step)
            painter.fillRect(QRect(Width - 2 - step, Height - 4 + step, 1, 1), highlight);
        painter.fillRect(QRect(Width - 2, Height - 2, 1, 1), highlight);

        painter.setFont(m_normal);
        for (int line = 0; line < 10; ++line) {
            const LineBox box = lineBox(line);
            painter.setPen(toQColor(line % 3 == 0 ? ViewedColour : TextColour));
            painter.drawText(QRect(box.left, box.top, box.right - box.left, box.bottom - box.top),
                Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(Headlines[line]));
        }
    }

private:
    QFont m_normal { QStringLiteral("Verdana") };
    QFont m_bold { QStringLiteral("Verdana") };
    QImage m_tile;
};

// A whole 7 by 2 tile: the tile painter on a document with 50 items.
class TilePicture
{
public:
    TilePicture()
        : m_document("bench.tesk")
        , m_content(m_document)
    {
        // Distinct titles: the document merges items of equal title.
        for (int index = 0; index < 50; ++index) {
            auto item = std::make_unique<TeskItem>(m_document);
            item->setTitleAsRead(std::string(Headlines[index % 10]) + " (" + std::to_string(index) + ")");
            item->setVisited(index % 3 == 0);
            m_document.addItem(std::move(item));
        }
        m_appearance.viewHeight = Height - 9;
    }

    void setHovered()
    {
        m_appearance.hoverCounter = 12;
        m_appearance.hoveredItem = 2;
    }

    void paint(QPainter& painter)
    {
        DrawSurface surface(painter);
        m_painter.paint(surface, 0, 0, Width, Height, m_content, m_appearance);
    }

private:
    TeskDocument m_document;
    DocumentTileContent m_content;
    TileResources m_resources;
    SkinRegistry m_skins { SkinLoader("/nonexistent", nullptr), nullptr };
    TilePainter m_painter { m_resources, m_skins };
    TileAppearance m_appearance;
};

struct Figure
{
    const char* name;
    std::function<void(QPainter&)> layer;
    std::function<void(QPainter&)> plain;
    double goal;
    // Fifty tiles repainting 20 times a second, as autoscroll does.
    bool autoscrollEstimate { false };
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QImage canvas(int ratio)
{
    QImage image(Width * ratio, Height * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    return image;
}

double timedPaint(QImage& image, const std::function<void(QPainter&)>& paint)
{
    const auto start = Clock::now();
    {
        QPainter painter(&image);
        paint(painter);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

int differingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
}

void measure(const Figure& figure, int ratio, int paints)
{
    QImage layerImage = canvas(ratio);
    QImage plainImage = canvas(ratio);
    for (int warm = 0; warm < 200; ++warm) {
        timedPaint(layerImage, figure.layer);
        timedPaint(plainImage, figure.plain);
    }
    std::vector<double> layerTimes, plainTimes;
    layerTimes.reserve(paints);
    plainTimes.reserve(paints);
    // Alternating, so that both meet the same load on the machine.
    for (int paint = 0; paint < paints; ++paint) {
        layerTimes.push_back(timedPaint(layerImage, figure.layer));
        plainTimes.push_back(timedPaint(plainImage, figure.plain));
    }
    const double layer = median(layerTimes);
    const double plain = median(plainTimes);
    const double ratioToPlain = layer / plain;
    std::printf("%-12s pixel ratio %d: drawing layer %7.1f us, plain QPainter %7.1f us, ratio %.2fx (goal <= "
                "%.2fx: %s), "
                "pixels differing %d of %d\n",
        figure.name, ratio, layer, plain, ratioToPlain, figure.goal,
        ratioToPlain <= figure.goal ? "met" : "MISSED", differingPixels(layerImage, plainImage),
        layerImage.width() * layerImage.height());
    if (figure.autoscrollEstimate) {
        // An upper bound: autoscroll repaints the item area only, this is the whole tile. The
        // goal itself is measured as CPU over wall time in the desktop benchmark.
        const double share = 50 * 20 * layer / 1e6 * 100;
        std::printf(
            "%-12s pixel ratio %d: bound for 50 tiles x 20 whole paints a second = %.2f %% of one core "
            "(goal < 2 %%: %s)\n",
            figure.name, ratio, share, share < 2 ? "met" : "not shown by this bound");
    }
}

} // namespace

int main(int argc, char** argv)
{
    int paints = 3000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--paints") == 0)
            paints = std::max(1, std::atoi(argv[++i]));
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);

    LayerPicture layerPicture;
    PlainPicture plainPicture;
    TilePicture restingTile;
    TilePicture hoveredTile;
    hoveredTile.setHovered();
    const auto plain = [&](QPainter& painter) { plainPicture.paint(painter); };
    const std::vector<Figure> figures = {
        { "picture", [&](QPainter& painter) { layerPicture.paint(painter); }, plain, 1.2 },
        { "tile", [&](QPainter& painter) { restingTile.paint(painter); }, plain, 3, true },
        { "tile hovered", [&](QPainter& painter) { hoveredTile.paint(painter); }, plain, 3 },
    };

    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPixelSize(11);
    std::printf(
        "paint: %dx%d, gradient, 20x5 image tiled, 10 lines of 11-pixel \"Verdana\" (%s), frame lines; "
        "median of %d paints\n",
        Width, Height, qPrintable(QFontInfo(verdana).family()), paints);
    for (const Figure& figure : figures) {
        for (int ratio : { 1, 2 })
            measure(figure, ratio, paints);
    }
    return 0;
}
