#include "CursorArt.h"

#include "PixelArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>
#include <functional>

namespace {

const QColor Outline { 0, 0, 0 };
const QColor Fill { 255, 255, 255 };
const QColor Shade { 206, 206, 216 };

const PixelPalette HandColours {
    { 'k', Outline },
    { 'w', Fill },
    { 's', Shade },
};

// The pointing hand: the index finger up, the others curled, the thumb along the side.
const PixelRows PointingHand {
    ".....kk.........",
    "....kwwk........",
    "....kwwk........",
    "....kwwk........",
    "....kwwk........",
    "....kwwkkk......",
    "....kwwkwwkkk...",
    "....kwwkwwkwwkk.",
    ".kk.kwwkwwkwwkwk",
    "kwwkkwwkwwkwwkwk",
    "kwwwkwwwwwwwwwsk",
    "kwwwwkwwwwwwwwsk",
    ".kwwwwwwwwwwwwsk",
    ".kwwwwwwwwwwwwsk",
    "..kwwwwwwwwwwsk.",
    "..kwwwwwwwwwwsk.",
    "...kwwwwwwwwsk..",
    "....kwwwwwwwsk..",
    "....kwwwwwwwsk..",
    "....kkkkkkkkkk..",
};

// The open hand: four fingers up, the thumb out to the left.
const PixelRows OpenHand {
    ".......kk.......",
    "......kwwkkk....",
    "....kkkwwkwwk...",
    "...kwwkwwkwwk...",
    "...kwwkwwkwwkkk.",
    "...kwwkwwkwwkwwk",
    "...kwwkwwkwwkwwk",
    "...kwwkwwkwwkwwk",
    "kk.kwwkwwkwwkwwk",
    "kwwkwwkwwkwwkwwk",
    "kwwwkwwwwwwwwwsk",
    ".kwwwkwwwwwwwwsk",
    "..kwwwwwwwwwwwsk",
    "..kwwwwwwwwwwwsk",
    "...kwwwwwwwwwwsk",
    "...kwwwwwwwwwsk.",
    "....kwwwwwwwwsk.",
    "....kwwwwwwwsk..",
    "....kkkkkkkkkk..",
};

// A shape given in 1x units: true for the points it covers.
using Shape = std::function<bool(double x, double y)>;

// Pixels whose centres the shape covers, at the given scale, in black with a white rim: shapes
// made of straight edges stay crisp at both sizes.
QImage rasterize(const Shape& shape, int scale)
{
    QImage mask = blankImage(32 * scale, 32 * scale);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (shape((x + 0.5) / scale, (y + 0.5) / scale))
                mask.setPixelColor(x, y, Outline);
    return withOutline(mask, Fill, scale);
}

// An arrowhead with its point at (x, y), pointing along (dx, dy): along an axis it is a triangle
// with 45-degree sides, `length` deep; along a diagonal a right-angled corner with legs `length`
// long.
Shape arrowHead(double x, double y, int dx, int dy, double length)
{
    return [=](double px, double py) {
        if (dx != 0 && dy != 0) {
            double u = (x - px) * dx;
            double v = (y - py) * dy;
            return u >= 0 && v >= 0 && u + v <= length;
        }
        double behind = (x - px) * dx + (y - py) * dy;
        double across = (px - x) * dy - (py - y) * dx;
        return behind >= 0 && behind <= length && std::abs(across) <= behind;
    };
}

// A straight shaft from (x1, y1) to (x2, y2), `width` wide.
Shape shaft(double x1, double y1, double x2, double y2, double width)
{
    return [=](double px, double py) {
        double lx = x2 - x1;
        double ly = y2 - y1;
        double length = std::hypot(lx, ly);
        double along = ((px - x1) * lx + (py - y1) * ly) / length;
        double across = ((px - x1) * -ly + (py - y1) * lx) / length;
        return along >= 0 && along <= length && std::abs(across) <= width / 2;
    };
}

Shape unite(std::vector<Shape> shapes)
{
    return [shapes](double x, double y) {
        for (const Shape& shape : shapes)
            if (shape(x, y))
                return true;
        return false;
    };
}

// Hands for the doubled cursors, drawn from outlines in 1x units: each part's whole shape in
// black, then each part shrunk by one unit in white, so that neighbouring fingers keep a line
// between them and the palm runs into the fingers without one.
struct HandPart
{
    QPainterPath shape;
    bool shaded { false };
};

QPainterPath finger(double left, double right, double top, double bottom)
{
    QPainterPath path;
    double radius = (right - left) / 2;
    path.addRoundedRect(QRectF(left, top, right - left, bottom - top), radius, radius);
    return path;
}

QPainterPath polygonPath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

QPainterPath thumb(QPointF tip, QPointF base, double width)
{
    QPainterPath path;
    QLineF line(base, tip);
    double length = line.length();
    path.addRoundedRect(QRectF(0, -width / 2, length, width), width / 2, width / 2);
    QTransform turn;
    turn.translate(base.x(), base.y());
    turn.rotate(-line.angle());
    return turn.map(path);
}

QImage drawHand2x(const std::vector<HandPart>& parts, QPoint at)
{
    QImage image = blankImage(64, 64);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    painter.translate(at);
    painter.setPen(Qt::NoPen);
    QPainterPathStroker rim;
    rim.setWidth(2);
    rim.setJoinStyle(Qt::RoundJoin);
    for (const HandPart& part : parts)
        painter.fillPath(part.shape, Outline);
    for (const HandPart& part : parts) {
        QPainterPath inside = part.shape.subtracted(rim.createStroke(part.shape));
        painter.fillPath(inside, Fill);
        if (part.shaded) {
            // A soft shade down the right side of the palm, as in the small hand.
            painter.save();
            painter.setClipPath(inside);
            QLinearGradient shade(inside.boundingRect().right() - 2.5, 0, inside.boundingRect().right(), 0);
            shade.setColorAt(0, QColor(Shade.red(), Shade.green(), Shade.blue(), 0));
            shade.setColorAt(1, Shade);
            painter.fillPath(inside, shade);
            painter.restore();
        }
    }
    return image;
}

std::vector<HandPart> pointingHandParts()
{
    return {
        { thumb(QPointF(1.6, 9.6), QPointF(5, 13.5), 3.6) },
        { finger(10, 14, 6, 12) },
        { finger(13, 16, 7, 12) },
        { finger(7, 11, 5, 12) },
        { finger(4, 8, 0, 12) },
        { polygonPath({ { 4, 9.5 }, { 16, 9.5 }, { 16, 14 }, { 14, 18.5 }, { 14, 20 }, { 4, 20 }, { 4, 17 },
              { 1, 12 } }),
            true },
    };
}

std::vector<HandPart> openHandParts()
{
    return {
        { thumb(QPointF(0.8, 8.8), QPointF(5, 13), 3.6) },
        { finger(12, 16, 4, 11) },
        { finger(9, 13, 1, 11) },
        { finger(3, 7, 2, 11) },
        { finger(6, 10, 0, 11) },
        { polygonPath({ { 3, 9.5 }, { 16, 9.5 }, { 16, 15 }, { 14, 17.5 }, { 14, 19 }, { 4, 19 }, { 4, 17 },
              { 1.5, 12 } }),
            true },
    };
}

struct CursorDesign
{
    const char* name;
    bool pointing;
    QPoint handAt;
    QPoint hotSpot;
    Shape arrows; // may be empty
};

CursorArtwork drawCursor(const CursorDesign& design)
{
    CursorArtwork cursor;
    cursor.picture.name = design.name;
    cursor.hotSpot = design.hotSpot;
    for (int scale : { 1, 2 }) {
        QImage image = blankImage(32 * scale, 32 * scale);
        if (design.arrows)
            drawOver(image, 0, 0, rasterize(design.arrows, scale));
        QImage hand = scale == 1
            ? pixelPicture(design.pointing ? PointingHand : OpenHand, HandColours)
            : drawHand2x(design.pointing ? pointingHandParts() : openHandParts(), design.handAt);
        drawOver(image, scale == 1 ? design.handAt.x() : 0, scale == 1 ? design.handAt.y() : 0, hand);
        (scale == 1 ? cursor.picture.normal : cursor.picture.doubled) = image;
    }
    return cursor;
}

}

std::vector<CursorArtwork> cursorArtwork()
{
    // Arrowheads and shafts are shapes in 1x units, the points of the edge arrows on the hot spot.
    Shape moveArrows = unite({
        arrowHead(14.5, 1.5, 0, -1, 3),
        arrowHead(14.5, 30.5, 0, 1, 3),
        arrowHead(1.5, 16.5, -1, 0, 3),
        arrowHead(27.5, 16.5, 1, 0, 3),
    });
    Shape scrollArrows = unite({
        arrowHead(14.5, 1.5, 0, -1, 3),
        arrowHead(14.5, 30.5, 0, 1, 3),
    });
    Shape leftArrow = unite({
        arrowHead(1, 15.5, -1, 0, 4),
        shaft(3, 15.5, 10, 15.5, 3),
    });
    Shape edgeArrow = unite({
        arrowHead(30, 30, 1, 1, 6),
        shaft(19, 19, 26.5, 26.5, 2.4),
    });
    return {
        drawCursor({ "cursor-item", true, { 8, 2 }, { 13, 2 }, {} }),
        drawCursor({ "cursor-move", false, { 7, 7 }, { 15, 16 }, moveArrows }),
        drawCursor({ "cursor-left-edge", false, { 12, 6 }, { 1, 15 }, leftArrow }),
        drawCursor({ "cursor-edge", false, { 2, 1 }, { 29, 29 }, edgeArrow }),
        drawCursor({ "cursor-scroll", false, { 7, 7 }, { 15, 16 }, scrollArrows }),
        drawCursor({ "cursor-hand", false, { 8, 6 }, { 16, 16 }, {} }),
    };
}
