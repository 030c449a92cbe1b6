/*
 * Draws the program's emblem at any pixel size: three news tiles and a spark arranged on a 2 x 2
 * grid, plus optional moving sparkles. The emblemLayout output fixes the four cells. Tiles up to
 * 16 pixels wide are set pixel by pixel, and larger ones are painted antialiased. The spark uses
 * hand-made pixel patterns at 9, 16 and 18 pixels and a painted star at other sizes. drawTrayFrame
 * builds the twelve tray frames on top of drawEmblem by choosing each frame's twinkle size and
 * sparkle positions.
 */
#include "Emblem.h"

#include "Palette.h"
#include "PixelArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// Tiles go top-left, bottom-left and bottom-right; the spark takes the remaining top-right cell.
struct EmblemLayout
{
    int tile { 0 };
    QRect tiles[3];
    QRect sparkPlace;
};

EmblemLayout emblemLayout(int size)
{
    int margin = 0;
    int gap = 0;
    int tile = 0;
    // Examples: size 16 gives gap 2 and tile 7 from (16 - 2) / 2. Size 9 gives gap 1 and tile 4.
    // Size 48 gives margin 3, gap 42 / 8 = 5 and tile 37 / 2 = 18.
    if (size <= 9) {
        gap = 1;
    } else if (size < 48) {
        gap = size / 8;
    } else {
        margin = size / 16;
        gap = (size - 2 * margin) / 8;
    }
    tile = (size - 2 * margin - gap) / 2;
    // The margin is recomputed to centre the grid and take up the rounding: size 48 leaves 48 - 36
    // - 5 = 7, so the margin is 3. The far cells then start at 3 + 18 + 5 = 26.
    margin = (size - 2 * tile - gap) / 2;
    int far = margin + tile + gap;
    EmblemLayout layout;
    layout.tile = tile;
    layout.tiles[0] = QRect(margin, margin, tile, tile);
    layout.tiles[1] = QRect(margin, far, tile, tile);
    layout.tiles[2] = QRect(far, far, tile, tile);
    layout.sparkPlace = QRect(far, margin, tile, tile);
    return layout;
}

// A tile of up to 16 pixels, placed pixel by pixel: lit from the top left like Nimbrel's tiles,
// with the grab band at its top and headlines below it.
void drawSmallTile(QImage& image, const QRect& place)
{
    int t = place.width();
    for (int y = 0; y < t; ++y) {
        // The t > 1 test avoids dividing by zero for a one-pixel tile.
        QColor row = mixColours(Palette::TileTop, Palette::TileBottom, t > 1 ? double(y) / (t - 1) : 0);
        for (int x = 0; x < t; ++x)
            image.setPixelColor(place.x() + x, place.y() + y, row);
    }
    auto set = [&](int x, int y, const QColor& colour) {
        image.setPixelColor(place.x() + x, place.y() + y, colour);
    };
    if (t < 7) {
        // Too small for a bevel: a lit top row and a dark bottom row are enough to read as a tile.
        for (int x = 0; x < t; ++x) {
            set(x, 0, mixColours(Palette::TileTop, Palette::TileHighlight, 0.5));
            set(x, t - 1, mixColours(Palette::TileBottom, Palette::TileShadow, 0.5));
        }
        return;
    }
    // The band is t / 7 rows deep: one row for t = 7 and two rows for t = 14. The diagonal ridge
    // pattern is used only when the band is deeper than one row.
    int band = t / 7;
    for (int y = 1; y <= band; ++y)
        for (int x = 1; x < t - 1; ++x)
            set(x, y, (band > 1 && (x + y) % 3 == 0) ? Palette::TileBandRidge : Palette::TileBand);
    // The edges are drawn after the band so that they overwrite its ends.
    for (int i = 0; i < t; ++i) {
        set(i, 0, Palette::TileHighlight);
        set(0, i, Palette::TileHighlight);
        set(i, t - 1, Palette::TileShadow);
        set(t - 1, i, Palette::TileShadow);
    }
    // Clearing the four corner pixels rounds the tile.
    for (QPoint corner : { QPoint(0, 0), QPoint(t - 1, 0), QPoint(0, t - 1), QPoint(t - 1, t - 1) })
        image.setPixelColor(place.topLeft() + corner, Qt::transparent);
    // Headlines: one under the band in a small tile, two (the second shorter) in a larger one.
    if (t < 12) {
        // For t = 7 the band is 1 row, so the headline lies at row 1 + 2 + 2 / 2 = 4 and spans x =
        // 2 to 4.
        for (int x = 2; x <= t - 3; ++x)
            set(x, band + 2 + (t - band - 4) / 2, Palette::TileHeadline);
    } else {
        // For t = 14 (the 32-pixel emblem) the band is 2 rows, so the headlines lie at rows 5 and
        // 5 + 7 / 2 = 8. They span x = 3 to 10 and x = 3 to 8.
        int first = band + 3;
        int second = first + (t - first - 2) / 2;
        for (int x = 3; x <= t - 4; ++x)
            set(x, first, Palette::TileHeadline);
        for (int x = 3; x <= t - 6; ++x)
            set(x, second, Palette::TileHeadline);
    }
}

// A tile of the large icons: rounded, with a soft bevel, a ridged band and three headlines.
void drawLargeTile(QPainter& painter, const QRectF& place)
{
    double t = place.width();
    double radius = t * 0.12;
    double bevel = std::max(1.0, t / 28);
    painter.setPen(Qt::NoPen);

    // The layers overlap: the full rounded rect in shadow colour, then the highlight inset from
    // the bottom right, then the face inset on every side. This leaves a lit top-left rim and a
    // dark bottom-right rim, each `bevel` wide.
    QPainterPath outline;
    outline.addRoundedRect(place, radius, radius);
    painter.setBrush(Palette::TileShadow);
    painter.drawPath(outline);
    QPainterPath lit;
    lit.addRoundedRect(place.adjusted(0, 0, -bevel, -bevel), radius, radius);
    painter.setBrush(Palette::TileHighlight);
    painter.drawPath(lit);
    QRectF faceRect = place.adjusted(bevel, bevel, -bevel, -bevel);
    QPainterPath face;
    face.addRoundedRect(faceRect, radius - bevel, radius - bevel);
    QLinearGradient gradient(faceRect.topLeft(), faceRect.bottomLeft());
    gradient.setColorAt(0, Palette::TileTop);
    gradient.setColorAt(1, Palette::TileBottom);
    painter.setBrush(gradient);
    painter.drawPath(face);

    // The band and its ridges are clipped to the face. The ridges start one band height left of
    // the face, so the first slanted stroke already crosses the left edge; they repeat every tenth
    // of the tile.
    painter.save();
    painter.setClipPath(face);
    QRectF band(faceRect.left(), faceRect.top(), faceRect.width(), t * 0.17);
    painter.fillRect(band, Palette::TileBand);
    double step = t / 10;
    painter.setPen(QPen(Palette::TileBandRidge, std::max(1.0, t / 40)));
    for (double x = band.left() - band.height(); x < band.right(); x += step)
        painter.drawLine(QPointF(x, band.bottom()), QPointF(x + band.height(), band.top()));
    painter.restore();

    // The three round-capped headlines sit at 38, 56 and 74 percent of the height. They start a
    // fifth of the way in and have different lengths.
    painter.setPen(QPen(Palette::TileHeadline, t * 0.075, Qt::SolidLine, Qt::RoundCap));
    double left = place.left() + t * 0.2;
    double lengths[] = { 0.6, 0.45, 0.52 };
    for (int line = 0; line < 3; ++line) {
        double y = place.top() + t * (0.38 + 0.18 * line);
        painter.drawLine(QPointF(left, y), QPointF(left + t * lengths[line], y));
    }
}

// A four-pointed star with inward-curving sides, white at the heart, gold, orange at the tips.
void drawStar(QPainter& painter, QPointF centre, double radius, bool glow)
{
    // The halo reaches 95 percent of the radius and fades to transparent.
    if (glow) {
        QRadialGradient halo(centre, radius * 0.95);
        halo.setColorAt(0, QColor(255, 236, 140, 190));
        halo.setColorAt(1, QColor(255, 220, 100, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        painter.drawEllipse(centre, radius * 0.95, radius * 0.95);
    }
    QPainterPath star;
    double inner = radius * 0.16;
    // The tips lie at 0, 90, 180 and 270 degrees, with y negated so that 90 degrees points up.
    // Each side is a quadratic curve to the next tip, bent toward a control point on the diagonal
    // only 16 percent of the radius out, which pulls the sides deep inward.
    for (int point = 0; point < 4; ++point) {
        double angle = point * M_PI / 2;
        QPointF tip = centre + QPointF(std::cos(angle), -std::sin(angle)) * radius;
        double between = angle + M_PI / 4;
        QPointF waist = centre + QPointF(std::cos(between), -std::sin(between)) * inner;
        double next = angle + M_PI / 2;
        QPointF nextTip = centre + QPointF(std::cos(next), -std::sin(next)) * radius;
        if (point == 0)
            star.moveTo(tip);
        star.quadTo(waist, nextTip);
    }
    star.closeSubpath();
    QRadialGradient fill(centre, radius);
    fill.setColorAt(0, Palette::SparkCore);
    fill.setColorAt(0.3, Palette::SparkGold);
    fill.setColorAt(1, Palette::SparkTip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(star);
}

const PixelPalette SparkColours {
    { 'W', Palette::SparkCore },
    { 'y', Palette::SparkGold },
    { 'o', Palette::SparkTip },
};

// The spark at 16 pixels, in its three twinkle sizes, each centred on its middle pixel.
const PixelRows SparkLarge16 {
    "...o...",
    "...y...",
    "..yWy..",
    "oyWWWyo",
    "..yWy..",
    "...y...",
    "...o...",
};
const PixelRows SparkMedium16 {
    ".......",
    "...o...",
    "...y...",
    ".oyWyo.",
    "...y...",
    "...o...",
    ".......",
};
const PixelRows SparkSmall16 {
    ".......",
    ".......",
    "...y...",
    "..yWy..",
    "...y...",
    ".......",
    ".......",
};
// The spark of the 9-pixel logo, and its redrawing for the 18-pixel one.
const PixelRows Spark9 {
    ".o.",
    "oWo",
    ".o.",
};
const PixelRows Spark18 {
    "..oo..",
    "..yy..",
    "oyWWyo",
    "oyWWyo",
    "..yy..",
    "..oo..",
};
// A sparkle running over the tiles of the tray icon, at 16 and at 32 pixels.
const PixelRows Sparkle16 {
    ".y.",
    "yWy",
    ".y.",
};
const PixelRows Sparkle32 {
    "..oo..",
    "..yy..",
    "oyWWyo",
    "oyWWyo",
    "..yy..",
    "..oo..",
};

// Large shares the fallthrough value 1.0.
double sparkScale(SparkSize spark)
{
    switch (spark) {
    case SparkSize::Small:
        return 0.45;
    case SparkSize::Medium:
        return 0.72;
    case SparkSize::Large:
        break;
    }
    return 1.0;
}

void drawSpark(QImage& image, const EmblemLayout& layout, int size, SparkSize spark)
{
    QRect place = layout.sparkPlace;
    // At size 9 the spark cell is (5, 0) and 4 wide, so the 3-wide pattern is stamped one pixel
    // in.
    if (size == 9) {
        stampPixels(image, place.x() + 1, place.y(), Spark9, SparkColours);
    } else if (size == 16) {
        const PixelRows& rows = spark == SparkSize::Large ? SparkLarge16
            : spark == SparkSize::Medium                  ? SparkMedium16
                                                          : SparkSmall16;
        stampPixels(image, place.x(), place.y(), rows, SparkColours);
    } else if (size == 18) {
        // At size 18 the cell is (10, 0) and 8 wide, and the 6-wide pattern is stamped 2 pixels
        // in.
        stampPixels(image, place.x() + 2, place.y(), Spark18, SparkColours);
    } else {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPointF centre = QRectF(place).center();
        // The radius is half the cell width times the twinkle scale, 8 percent larger from 48
        // pixels up, where a glow is added as well. For size 32 with a Medium twinkle: 7 x 0.72 =
        // 5.04.
        double radius = place.width() / 2.0 * sparkScale(spark) * (size >= 48 ? 1.08 : 1.0);
        drawStar(painter, centre, radius, size >= 48);
    }
}

}

QImage drawEmblem(int size, SparkSize spark, const std::vector<EmblemSparkle>& sparkles)
{
    QImage image = blankImage(size, size);
    EmblemLayout layout = emblemLayout(size);
    // Size 32 (tile 14) still uses pixel tiles; size 48 (tile 18) switches to painted ones.
    if (layout.tile <= 16) {
        for (const QRect& tile : layout.tiles)
            drawSmallTile(image, tile);
    } else {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const QRect& tile : layout.tiles)
            drawLargeTile(painter, tile);
    }
    drawSpark(image, layout, size, spark);
    // Sparkle centres are given in 16-pixel units. At 16 the 3 x 3 pattern is offset by 1 so that
    // its middle pixel lands on the centre. Every other size doubles the centre and offsets the 6
    // x 6 pattern by 2, which suits the 32-pixel frame.
    for (const EmblemSparkle& sparkle : sparkles) {
        if (size == 16)
            stampPixels(image, sparkle.centre.x() - 1, sparkle.centre.y() - 1, Sparkle16, SparkColours);
        else
            stampPixels(
                image, 2 * sparkle.centre.x() - 2, 2 * sparkle.centre.y() - 2, Sparkle32, SparkColours);
    }
    return image;
}

QImage drawTrayFrame(int frame, int scale)
{
    int size = 16 * scale;
    // Frame 11 is the greyed emblem. Frames 0 and 10, like any number outside 1 to 9, are the
    // emblem with drawEmblem's default arguments.
    if (frame == 11)
        return greyedImage(drawEmblem(size));
    if (frame < 1 || frame > 9)
        return drawEmblem(size);

    // Two sparkles run around the loop through the tile centres (36 pixels long, 4 per frame)
    // while the spark twinkles; a sparkle over the spark's own place is left out.
    static const SparkSize twinkle[]
        = { SparkSize::Medium, SparkSize::Small, SparkSize::Medium, SparkSize::Large, SparkSize::Medium,
              SparkSize::Small, SparkSize::Medium, SparkSize::Large, SparkSize::Medium };
    // These are the tile centres in 16-pixel units, taken around the loop. The last one, (12, 3),
    // is the spark's own cell.
    static const QPoint corners[] = { { 3, 3 }, { 3, 12 }, { 12, 12 }, { 12, 3 } };
    std::vector<EmblemSparkle> sparkles;
    for (int offset : { 0, 18 }) {
        // Each side of the loop is 9 long. Frame 3 gives along = 8, so the first sparkle is at (3,
        // 3) + (0, 9) x 8 / 9 = (3, 11). The second gives 26, so it is 8 steps from (12, 12)
        // toward (12, 3), which is (12, 4).
        int along = (4 * (frame - 1) + offset) % 36;
        QPoint from = corners[along / 9];
        QPoint to = corners[(along / 9 + 1) % 4];
        QPoint at = from + (to - from) * (along % 9) / 9;
        // (12, 4) falls in the spark's quadrant (x of at least 9, y of at most 6), so it is
        // dropped.
        if (at.x() >= 9 && at.y() <= 6)
            continue;
        sparkles.push_back({ at });
    }
    // Frames 1 to 9 index the twinkle table from 0.
    return drawEmblem(size, twinkle[frame - 1], sparkles);
}
