/*
 * Builds preview images for the contact sheet by drawing bars and strips with the named pictures
 * at 1x and at 2x. Each drawing function works in 1x bar units on a painter scaled by `scale`, so
 * the same coordinates serve both sizes. `place` picks the matching picture for the scale. A
 * picture missing from the list is looked up as null and skipped, which leaves a gap instead of
 * failing. `barPreviews` runs every drawing twice and packs the results as Artwork entries for the
 * sheet.
 */
#include "BarPreview.h"

#include "Palette.h"
#include "PixelArt.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// Linear search that returns the first picture with that name, or null; `place` accepts the null,
// so a renamed picture only leaves a hole in the preview.
const Artwork* find(const ArtworkList& pictures, const char* name)
{
    for (const Artwork& picture : pictures)
        if (picture.name == name)
            return &picture;
    return nullptr;
}

// Draws the picture (its 1x size in bar pixels) with its top-left corner at the point; the
// painter is scaled, so the doubled picture lands pixel for pixel.
void place(QPainter& painter, const Artwork* picture, QPointF at, int scale, int frameWidth = 0)
{
    if (!picture)
        return;
    // Any scale other than 1 takes the doubled picture; only 1 and 2 are passed here.
    const QImage& image = scale == 1 ? picture->normal : picture->doubled;
    QRectF source(0, 0, image.width(), image.height());
    // The target size stays in 1x units because the painter is scaled: a 9 x 9 picture at scale 2
    // is drawn from its 18 x 18 doubled image into 9 x 9 units, which come out as 18 x 18 device
    // pixels.
    QSizeF size = picture->normal.size();
    // For a strip only the first frame is cut out; the source width is in image pixels, so at
    // scale 2 a 16-unit frame takes 32 pixels.
    if (frameWidth > 0) {
        source.setWidth(frameWidth * scale);
        size.setWidth(frameWidth);
    }
    painter.drawImage(QRectF(at, size), image, source);
}

void gradient(QPainter& painter, const QRectF& area)
{
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0, Palette::BarTop);
    fill.setColorAt(1, Palette::BarBottom);
    painter.fillRect(area, fill);
}

void line(QPainter& painter, const QColor& colour, double x1, double y1, double x2, double y2)
{
    // Both end points are inclusive: line(0, 0, w - 2, 0) fills w - 1 pixels of row 0.
    painter.fillRect(QRectF(QPointF(x1, y1), QPointF(x2 + 1, y2 + 1)), colour);
}

QImage drawTitleBar(const ArtworkList& pictures, int scale)
{
    const int w = 104;
    const int h = 13;
    QImage bar = blankImage(w * scale, h * scale);
    QPainter painter(&bar);
    painter.scale(scale, scale);
    gradient(painter, QRectF(0, 0, w, h));
    // Black right and bottom edges are drawn first; the white top and left edges stop one pixel
    // short, so the black corner pixels stay.
    line(painter, Qt::black, w - 1, 0, w - 1, h - 1);
    line(painter, Qt::black, 0, h - 1, w - 1, h - 1);
    line(painter, Qt::white, 0, 0, w - 2, 0);
    line(painter, Qt::white, 0, 0, 0, h - 2);
    // Rows 1, 3, 5, 7, 9 and 11 get a stripe from x = 2 to x = 67.
    for (int y = 1; y < h - 1; y += 2)
        line(painter, Palette::BarStripe, 2, y, w - 37, y);
    place(painter, find(pictures, "wordmark"), QPointF(2, 1), scale);
    const char* buttons[] = { "titlebar-help", "titlebar-minimize", "titlebar-exit" };
    for (int index = 0; index < 3; ++index) {
        // The three 13-wide buttons start at x = 65, 78 and 91; each has a black divider and a
        // white one beside it, with its icon 5 units in.
        int x = w - 39 + 13 * index;
        line(painter, Qt::black, x, 0, x, h - 2);
        line(painter, Qt::white, x + 1, 1, x + 1, h - 2);
        place(painter, find(pictures, buttons[index]), QPointF(x + 5, 3), scale);
    }
    return bar;
}

QImage drawSideBar(const ArtworkList& pictures, int scale, bool online)
{
    const int w = 26;
    const int h = 65;
    QImage bar = blankImage(w * scale, h * scale);
    QPainter painter(&bar);
    painter.scale(scale, scale);
    // Three zones with inclusive rows 0-12, 13-51 and 52-64, each with its own gradient, a white
    // top line and a black bottom line.
    const int zones[][2] = { { 0, 12 }, { 13, 51 }, { 52, 64 } };
    for (const auto& zone : zones) {
        gradient(painter, QRectF(0, zone[0], w, zone[1] - zone[0] + 1));
        line(painter, Qt::white, 0, zone[0], w - 2, zone[0]);
        line(painter, Qt::black, 0, zone[1], w - 1, zone[1]);
    }
    line(painter, Qt::white, 0, 0, 0, h - 2);
    line(painter, Qt::black, w - 1, 0, w - 1, h - 1);
    // Integer division centres the 9 x 9 logo: x = 17 / 2 = 8, y = 3 / 2 + 1 = 2.
    place(painter, find(pictures, "sidebar-logo"), QPointF((w - 9) / 2, (12 - 9) / 2 + 1), scale);
    // The refresh strip shows only its first 16-wide frame, at x = 5, y = 13 + 11 = 24.
    place(painter, find(pictures, "sidebar-refresh"), QPointF((w - 16) / 2, 13 + (38 - 16) / 2), scale, 16);
    place(painter, find(pictures, online ? "sidebar-online" : "sidebar-offline"),
        QPointF((w - 17) / 2, 52 + 2), scale);
    return bar;
}

// The twelve tray frames side by side, to watch the sparkles run.
QImage drawTrayCycle(const ArtworkList& pictures, int scale)
{
    // This painter is not scaled, so frame positions are in device pixels: frame 3 at scale 2
    // lands at x = 96.
    QImage cycle = blankImage(12 * 16 * scale, 16 * scale);
    QPainter painter(&cycle);
    for (int frame = 0; frame < 12; ++frame) {
        const Artwork* tray = find(pictures, qPrintable(QString("tray-%1").arg(frame)));
        if (tray)
            painter.drawImage(frame * 16 * scale, 0, scale == 1 ? tray->normal : tray->doubled);
    }
    return cycle;
}

}

ArtworkList barPreviews(const ArtworkList& pictures)
{
    // The tray cycle carries a frame width of 16 so that the contact sheet splits it back into
    // rows; the bars have none.
    return {
        { "preview-tray-cycle", drawTrayCycle(pictures, 1), drawTrayCycle(pictures, 2), 16 },
        { "preview-titlebar", drawTitleBar(pictures, 1), drawTitleBar(pictures, 2) },
        { "preview-sidebar-online", drawSideBar(pictures, 1, true), drawSideBar(pictures, 2, true) },
        { "preview-sidebar-offline", drawSideBar(pictures, 1, false), drawSideBar(pictures, 2, false) },
    };
}
