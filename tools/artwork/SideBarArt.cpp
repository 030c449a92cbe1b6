#include "SideBarArt.h"

#include "Emblem.h"
#include "Palette.h"
#include "PixelArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>

namespace {

const PixelPalette PlugColours {
    { 'h', QColor(150, 150, 162) },
    { 'B', QColor(84, 84, 96) },
    { 's', QColor(40, 40, 48) },
    { 'P', QColor(206, 206, 212) },
    { 'p', QColor(128, 128, 138) },
    { 'o', QColor(20, 20, 24) },
    { 'c', QColor(48, 48, 56) },
    { 'C', QColor(100, 100, 112) },
    { 'g', QColor(52, 190, 72) },
    { 'G', QColor(150, 240, 150) },
};

// Plug and socket apart (offline) ...
const PixelRows Offline {
    ".................",
    "..hhhh.....hhhh..",
    "..BBBBPP...oBBB..",
    "ccBBBB.....BBBBcc",
    "ccBBBB.....BBBBcc",
    "..BBBBPP...oBBB..",
    "..ssss.....ssss..",
    ".................",
};
const PixelRows Offline2x {
    "..................................",
    "..................................",
    ".....hhhhhh............hhhhhh.....",
    "....hBBBBBBB..........hBBBBBBB....",
    "....hBBBBBBBPPPP......hooBBBBB....",
    "....hBBBBBBBpppp......hooBBBBB....",
    "CCCChBBBBBBB..........hBBBBBBBCCCC",
    "cccchBBBBBBB..........hBBBBBBBcccc",
    "cccchBBBBBBB..........hBBBBBBBcccc",
    "cccchBBBBBBB..........hBBBBBBBcccc",
    "....hBBBBBBBPPPP......hooBBBBB....",
    "....hBBBBBBBpppp......hooBBBBB....",
    "....hBBBBBBB..........hBBBBBBB....",
    ".....ssssss............ssssss.....",
    "..................................",
    "..................................",
};
// ... and together, the seam lit green (online).
const PixelRows Online {
    ".................",
    "....hhhh.hhhh....",
    "....BBBB.BBBB....",
    "ccccBBBBgBBBBcccc",
    "ccccBBBBgBBBBcccc",
    "....BBBB.BBBB....",
    "....ssss.ssss....",
    ".................",
};
const PixelRows Online2x {
    "..................................",
    "..................................",
    ".........hhhhhh....hhhhhh.........",
    "........hBBBBBBB..hBBBBBBB........",
    "........hBBBBBBB..hBBBBBBB........",
    "........hBBBBBBB..hBBBBBBB........",
    "CCCCCCCChBBBBBBBGGhBBBBBBBCCCCCCCC",
    "cccccccchBBBBBBBgghBBBBBBBcccccccc",
    "cccccccchBBBBBBBgghBBBBBBBcccccccc",
    "cccccccchBBBBBBBgghBBBBBBBcccccccc",
    "........hBBBBBBB..hBBBBBBB........",
    "........hBBBBBBB..hBBBBBBB........",
    "........hBBBBBBB..hBBBBBBB........",
    ".........ssssss....ssssss.........",
    "..................................",
    "..................................",
};

// One frame of the refresh animation: an arrow running clockwise round a ring, turned a
// twelfth of a turn further in each frame. `scale` is 1 or 2.
QImage drawRefreshFrame(int frame, int scale)
{
    QImage image = blankImage(16 * scale, 16 * scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.translate(8, 8);
    painter.rotate(frame * 30.0);

    const double radius = 4.75;
    QPen ring(Palette::Ink, scale == 1 ? 2.0 : 1.75, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    // The ring trails the head: from the head's base at the left it runs back (anticlockwise)
    // under the bottom and up the right to a little past the top (Qt's angles count
    // anticlockwise from three o'clock).
    QRectF circle(-radius, -radius, 2 * radius, 2 * radius);
    painter.drawArc(circle, 174 * 16, 262 * 16);

    // The head at the ring's start, pointing up (clockwise at the left of the ring).
    QPainterPath head;
    head.moveTo(-radius - 3.0, -0.5);
    head.lineTo(-radius + 3.0, -0.5);
    head.lineTo(-radius, -4.5);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::Ink);
    painter.drawPath(head);
    return image;
}

QImage drawRefreshStrip(int scale)
{
    QImage strip = blankImage(192 * scale, 16 * scale);
    for (int frame = 0; frame < 12; ++frame)
        drawOver(strip, frame * 16 * scale, 0, drawRefreshFrame(frame, scale));
    return strip;
}

}

ArtworkList sideBarArtwork()
{
    return {
        { "sidebar-logo", drawEmblem(9), drawEmblem(18) },
        { "sidebar-refresh", drawRefreshStrip(1), drawRefreshStrip(2), 16 },
        { "sidebar-offline", pixelPicture(Offline, PlugColours), pixelPicture(Offline2x, PlugColours) },
        { "sidebar-online", pixelPicture(Online, PlugColours), pixelPicture(Online2x, PlugColours) },
    };
}
