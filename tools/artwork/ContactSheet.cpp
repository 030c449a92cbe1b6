/*
 * Lays out a sheet of artwork for inspection. Pictures are first filtered by the name pattern, and
 * any frame strip is rearranged into rows. A first pass over the kept pictures measures the sheet,
 * and a second pass paints it. In the second pass each picture gets a text label and then one
 * panel per background, where its 1x and 2x images sit side by side, enlarged by an integer zoom.
 */
#include "ContactSheet.h"

#include "Palette.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace {

const int Padding = 12;
const int FramesPerRow = 7;

// A strip of frames laid out in rows, so that the frames can be compared one under another.
QImage framesInRows(const QImage& strip, int frameWidth)
{
    // With no frame width, or when the strip holds at most one frame, the strip is returned
    // unchanged.
    if (frameWidth <= 0 || strip.width() <= frameWidth)
        return strip;
    // Leftover pixels past the last whole frame are dropped. For the tray cycle, 192 / 16 = 12
    // frames go into 7 columns and 2 rows with a gap of max(1, 2) = 2; the doubled 384-wide strip
    // gives 12 frames of 32 with a gap of 4.
    int frames = strip.width() / frameWidth;
    int columns = std::min(frames, FramesPerRow);
    int rows = (frames + columns - 1) / columns;
    int gap = std::max(1, frameWidth / 8);
    // Each cell counts its trailing gap, so the image is one gap wider and taller than the frames
    // need; the unused cells stay transparent.
    QImage laidOut(
        columns * (frameWidth + gap), rows * (strip.height() + gap), QImage::Format_ARGB32_Premultiplied);
    laidOut.fill(Qt::transparent);
    QPainter painter(&laidOut);
    for (int frame = 0; frame < frames; ++frame)
        painter.drawImage(
            QPoint((frame % columns) * (frameWidth + gap), (frame / columns) * (strip.height() + gap)),
            strip.copy(frame * frameWidth, 0, frameWidth, strip.height()));
    return laidOut;
}
const int LabelHeight = 18;

// Background 0 is the bar gradient, 1 the purple one, and any other value the dark one. The
// picture is enlarged by nearest-neighbour scaling, so every source pixel becomes a zoom x zoom
// block, and it is placed Padding in from the panel's corner.
void drawPanel(QPainter& painter, const QRect& place, const QImage& picture, int zoom, int background)
{
    QLinearGradient gradient(place.topLeft(), place.bottomLeft());
    if (background == 0) {
        gradient.setColorAt(0, Palette::BarTop);
        gradient.setColorAt(1, Palette::BarBottom);
    } else if (background == 1) {
        gradient.setColorAt(0, QColor(116, 103, 196));
        gradient.setColorAt(1, QColor(94, 80, 176));
    } else {
        gradient.setColorAt(0, QColor(48, 48, 52));
        gradient.setColorAt(1, QColor(30, 30, 34));
    }
    painter.fillRect(place, gradient);
    QImage enlarged = picture.scaled(picture.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    painter.drawImage(place.topLeft() + QPoint(Padding, Padding), enlarged);
}

}

QImage drawContactSheet(const ArtworkList& artwork, int zoom, const QRegularExpression& only, int backgrounds)
{
    // Values out of range are pulled in to 1 or 3 instead of being rejected.
    backgrounds = std::clamp(backgrounds, 1, 3);
    // Strips are laid out frame under frame; the label keeps the picture's own size.
    ArtworkList laidOut;
    // The label is built from the picture before any layout, so it gives the 1x size of the whole
    // strip. The copies carry frame width 0 because their frames are already arranged. A frame
    // width of 0 doubles to 0, which leaves the doubled picture as it is.
    for (const Artwork& picture : artwork)
        if (only.match(picture.name).hasMatch())
            laidOut.push_back({ QString("%1  %2x%3")
                                    .arg(picture.name)
                                    .arg(picture.normal.width())
                                    .arg(picture.normal.height()),
                framesInRows(picture.normal, picture.frameWidth),
                framesInRows(picture.doubled, 2 * picture.frameWidth), 0 });
    // Each picture takes one row: 1x and 2x side by side, once per background.
    int width = 0;
    int height = 0;
    for (const Artwork& picture : laidOut) {
        QSize normal = picture.normal.size() * zoom;
        QSize doubled = picture.doubled.isNull() ? QSize() : picture.doubled.size() * zoom;
        // A panel holds both pictures plus three paddings: left, between and right. Each row adds
        // the label, the taller picture, the padding above and below it, and one more padding as
        // the gap to the next row.
        int panel = normal.width() + doubled.width() + 3 * Padding;
        width = std::max(width, backgrounds * panel + 2 * Padding);
        height += LabelHeight + std::max(normal.height(), doubled.height()) + 2 * Padding + Padding;
    }
    // The minimum size keeps the image valid when the pattern matches nothing.
    QImage sheet(std::max(width, 200), std::max(height, 40), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setFont(QFont("DejaVu Sans", 10));
    int y = 0;
    for (const Artwork& picture : laidOut) {
        QSize normal = picture.normal.size() * zoom;
        QSize doubled = picture.doubled.isNull() ? QSize() : picture.doubled.size() * zoom;
        int panelWidth = normal.width() + doubled.width() + 3 * Padding;
        int panelHeight = std::max(normal.height(), doubled.height()) + 2 * Padding;
        painter.setPen(Qt::black);
        // The text baseline sits 4 pixels above the bottom of the label strip.
        painter.drawText(QPoint(Padding, y + LabelHeight - 4), picture.name);
        y += LabelHeight;
        for (int background = 0; background < backgrounds; ++background) {
            // Panels start half a padding in and step by panel width plus one padding per
            // background.
            QRect place(Padding / 2 + background * (panelWidth + Padding), y, panelWidth, panelHeight);
            // The first panel paints the background for the whole width. The second one repaints
            // from just after the 1x picture for the doubled picture: a 16-wide picture at zoom 4
            // puts it 64 + 12 = 76 pixels in.
            drawPanel(painter, place, picture.normal, zoom, background);
            if (!picture.doubled.isNull()) {
                QRect second = place.adjusted(normal.width() + Padding, 0, 0, 0);
                drawPanel(painter, QRect(second.topLeft(), QSize(doubled.width() + 2 * Padding, panelHeight)),
                    picture.doubled, zoom, background);
            }
        }
        // One padding separates this row from the next label.
        y += panelHeight + Padding;
    }
    return sheet;
}
