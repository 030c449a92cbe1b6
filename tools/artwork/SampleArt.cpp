/*
 * Every sample icon comes from one routine. drawIcon paints a shaded, rounded ground in a 16-unit
 * square scaled to 16 or 32 pixels, then calls a sign function that draws over it in the same
 * units. icon pairs the 1x and 2x pictures under one name, and sampleTeskIcons lists four of
 * these, one for each sign.
 */
#include "SampleArt.h"

#include "PixelArt.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

const QColor Sign { 255, 255, 255 };
const QColor Bolt { 255, 212, 40 };

// The pictures are drawn in a 16-unit square; the painter scales it to the picture's size.
using SignDrawing = std::function<void(QPainter&)>;

QImage drawIcon(int scale, const QColor& ground, const SignDrawing& sign)
{
    QImage image = blankImage(16 * scale, 16 * scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    // The gradient is given in 16-unit coordinates because the painter is already scaled. It runs
    // from the ground lightened by 125 percent at the top to the ground itself at the bottom.
    QLinearGradient fill(0, 0, 0, 16);
    fill.setColorAt(0, ground.lighter(125));
    fill.setColorAt(1, ground);
    painter.setPen(QPen(ground.darker(140), 1));
    painter.setBrush(fill);
    // With a 1-unit pen, a rectangle set in by half a unit keeps the whole stroke inside the 0..16
    // square.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    // The ground's pen and brush are still set here, so each sign sets its own before drawing.
    sign(painter);
    return image;
}

void anchor(QPainter& p)
{
    QPen pen(Sign, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 3.8), 1.3, 1.3);
    p.drawLine(QPointF(8, 5.1), QPointF(8, 12.6));
    p.drawLine(QPointF(5.5, 7), QPointF(10.5, 7));
    QPainterPath arm;
    arm.moveTo(3.6, 9.6);
    arm.quadTo(4.4, 12.8, 8, 12.8);
    arm.quadTo(11.6, 12.8, 12.4, 9.6);
    p.drawPath(arm);
}

void risingBars(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Sign);
    p.drawRect(QRectF(3, 9, 2.4, 4));
    p.drawRect(QRectF(6.8, 6.5, 2.4, 6.5));
    p.drawRect(QRectF(10.6, 3.5, 2.4, 9.5));
}

void waves(QPainter& p)
{
    p.setPen(QPen(Sign, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (double y : { 5.5, 9.0, 12.5 }) {
        QPainterPath wave;
        wave.moveTo(2.8, y);
        wave.cubicTo(4.6, y - 1.8, 6.2, y - 1.8, 8, y);
        wave.cubicTo(9.8, y + 1.8, 11.4, y + 1.8, 13.2, y);
        p.drawPath(wave);
    }
}

void cloudWithBolt(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Sign);
    QPainterPath cloud;
    // With winding fill the two ellipses and the rounded rectangle add up. simplified then merges
    // them into one outline, so no seams show inside the cloud.
    cloud.setFillRule(Qt::WindingFill);
    cloud.addEllipse(QPointF(5.6, 7.2), 2.6, 2.4);
    cloud.addEllipse(QPointF(8.8, 5.8), 3.3, 3.1);
    cloud.addRoundedRect(QRectF(3, 6.8, 10.4, 3.6), 1.8, 1.8);
    p.drawPath(cloud.simplified());
    // The bolt is drawn after the cloud, over its lower edge. Its tip reaches y 15, inside the
    // ground's border.
    QPolygonF bolt { { 8.6, 9.4 }, { 6.4, 12.6 }, { 8.2, 12.6 }, { 7.2, 15 }, { 10.4, 11.4 }, { 8.6, 11.4 },
        { 9.8, 9.4 } };
    p.setBrush(Bolt);
    p.setPen(QPen(QColor(160, 110, 0), 0.5));
    p.drawPolygon(bolt);
}

Artwork icon(const QString& name, const QColor& ground, const SignDrawing& sign)
{
    // The same sign function is called twice, once for the 16-pixel picture and once for the
    // 32-pixel one.
    return { name, drawIcon(1, ground, sign), drawIcon(2, ground, sign) };
}

}

ArtworkList sampleTeskIcons()
{
    return {
        icon("harbour-news", QColor(46, 111, 181), anchor),
        icon("market-board", QColor(40, 132, 84), risingBars),
        icon("river-levels", QColor(28, 132, 138), waves),
        icon("storm-watch", QColor(74, 79, 106), cloudWithBolt),
    };
}
