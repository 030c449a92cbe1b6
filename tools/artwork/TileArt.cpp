/*
 * Draws the tiles' indicator pictures, each at 1x and 2x: a stopwatch, a page marked with a query
 * or a cross, 14-frame running-light strips in three colours, and the built-in skin's two grab
 * tiles. The 1x pictures are mostly laid out pixel by pixel from character rows and palettes. The
 * 2x ones are painted with paths, gradients and antialiasing at twice the size. drawPage joins one
 * page to either mark, and drawActivityStrip lays every frame of a strip side by side in one
 * image. tileArtwork builds all of them on each call.
 */
#include "TileArt.h"

#include "GrabTile.h"
#include "Palette.h"
#include "PixelArt.h"
#include "SkinArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

const QColor PageOutline { 64, 64, 78 };
const QColor PagePaper { 255, 255, 255 };
const QColor PagePaperShade { 226, 226, 236 };
const QColor PageFold { 206, 206, 220 };
const QColor QueryMark { 94, 80, 176 };
const QColor FailedMark { 214, 38, 38 };

// 'R' is a darker red used only at the four tips of the 2x cross.
const PixelPalette PageColours {
    { 'k', PageOutline },
    { 'w', PagePaper },
    { 'g', PagePaperShade },
    { 'f', PageFold },
    { 'q', QueryMark },
    { 'r', FailedMark },
    { 'R', FailedMark.darker(135) },
};

// A 16×16 sheet: the folded corner at top right, a shade column down the right side and along the
// bottom, and white paper in columns 3 to 11 where the marks are stamped.
const PixelRows Page {
    "..kkkkkkkkk.....",
    "..kwwwwwwwfk....",
    "..kwwwwwwwffk...",
    "..kwwwwwwwkkkk..",
    "..kwwwwwwwwwgk..",
    "..kwwwwwwwwwgk..",
    "..kwwwwwwwwwgk..",
    "..kwwwwwwwwwgk..",
    "..kwwwwwwwwwgk..",
    "..kwwwwwwwwwgk..",
    "..kwwwwwwwwwgk..",
    "..kwwwwwwwwwgk..",
    "..kwwwwwwwwwgk..",
    "..kwwwwwwwwwgk..",
    "..kggggggggggk..",
    "..kkkkkkkkkkkk..",
};
const PixelRows QueryMark1x {
    ".qqqq.",
    "qq..qq",
    "....qq",
    "...qq.",
    "..qq..",
    "..qq..",
    "......",
    "..qq..",
};
const PixelRows QueryMark2x {
    "...qqqqqq...",
    "..qqqqqqqq..",
    ".qqq....qqq.",
    ".qq......qq.",
    "........qqq.",
    ".......qqq..",
    "......qqq...",
    ".....qqq....",
    ".....qq.....",
    ".....qq.....",
    "............",
    "............",
    ".....qq.....",
    ".....qq.....",
};
const PixelRows FailedMark1x {
    "rr..rr",
    ".rrrr.",
    "..rr..",
    "..rr..",
    ".rrrr.",
    "rr..rr",
};
const PixelRows FailedMark2x {
    "Rr......rR",
    "rrr....rrr",
    ".rrr..rrr.",
    "..rrrrrr..",
    "...rrrr...",
    "...rrrr...",
    "..rrrrrr..",
    ".rrr..rrr.",
    "rrr....rrr",
    "Rr......rR",
};

// The doubled page: the same sheet with a finer outline, a soft shade down its right side and a
// shaded fold.
QImage drawPage2x()
{
    // The outline polygon fills the whole 32×32 height, with its top right corner cut from (21,0)
    // to (28,7) for the fold. The paper below is the same shape inset by 2 pixels, so a 2-pixel
    // outline remains.
    QImage page = blankImage(32, 32);
    QPainter painter(&page);
    QPainterPath sheet;
    sheet.moveTo(4, 0);
    sheet.lineTo(21, 0);
    sheet.lineTo(28, 7);
    sheet.lineTo(28, 32);
    sheet.lineTo(4, 32);
    sheet.closeSubpath();
    painter.fillPath(sheet, PageOutline);
    QPainterPath paper;
    paper.moveTo(6, 2);
    paper.lineTo(20, 2);
    paper.lineTo(26, 8);
    paper.lineTo(26, 30);
    paper.lineTo(6, 30);
    paper.closeSubpath();
    // Horizontal only: white from x 6 to 20 (70% of the 20-pixel span), then fading to the shade
    // at the right edge x 26.
    QLinearGradient light(6, 0, 26, 0);
    light.setColorAt(0, PagePaper);
    light.setColorAt(0.7, PagePaper);
    light.setColorAt(1, PagePaperShade);
    painter.fillPath(paper, light);
    QPainterPath fold;
    fold.moveTo(20, 2);
    fold.lineTo(20, 8);
    fold.lineTo(26, 8);
    fold.closeSubpath();
    painter.fillPath(fold, PageFold);
    // These two 2-pixel bars draw the fold's inner edges: a vertical one at x 19–20 down to row 8,
    // and a horizontal one at rows 7–8 out to the right outline. They must come after the paper
    // and the fold triangle, or those fills would cover them.
    painter.fillRect(QRect(19, 0, 2, 9), PageOutline);
    painter.fillRect(QRect(19, 7, 9, 2), PageOutline);
    return page;
}

QImage drawPage(int scale, const PixelRows& mark1x, const PixelRows& mark2x)
{
    // The 6-wide marks land in columns 5 to 10. An 8-row mark (the query) starts at row 5 and a
    // 6-row one (the cross) at row 6, so they end on rows 12 and 11; any height other than 8 takes
    // row 6.
    if (scale == 1) {
        QImage page = pixelPicture(Page, PageColours);
        stampPixels(page, 5, mark1x.size() == 8 ? 5 : 6, mark1x, PageColours);
        return page;
    }
    QImage page = drawPage2x();
    int height = int(mark2x.size());
    // Centred on (16,19): the 12×14 query starts at (10,12) and the 10×10 cross at (11,14).
    // Integer halving puts an odd extra pixel to the right or below. The first row gives the
    // width, so mark2x must not be empty.
    stampPixels(page, 16 - int(mark2x[0].size()) / 2, 19 - height / 2, mark2x, PageColours);
    return page;
}

const QColor WatchCase { 64, 64, 78 };
const QColor WatchBezel { 176, 176, 190 };
const QColor WatchFace { 255, 255, 255 };
const QColor WatchTick { 140, 140, 156 };
const QColor WatchHand { 214, 38, 38 };

// The stopwatch at 16 pixels, a pixel circle with its crown, side button and hand.
QImage drawStopwatch1x()
{
    QImage watch = blankImage(16, 16);
    // Distances are measured from each pixel's centre to (7.5,9.5). The three discs are tested
    // from largest to smallest, so each smaller one overwrites the last. Pixel (1,9) is 6.0 away
    // and stays case, (2,9) at 5.0 becomes bezel, and (7,9) at 0 becomes face.
    const double cx = 7.5;
    const double cy = 9.5;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (distance <= 6.6)
                watch.setPixelColor(x, y, WatchCase);
            if (distance <= 5.6)
                watch.setPixelColor(x, y, WatchBezel);
            if (distance <= 4.7)
                watch.setPixelColor(x, y, WatchFace);
        }
    }
    const PixelPalette colours { { 'k', WatchCase }, { 'b', WatchBezel }, { 't', WatchTick },
        { 'h', WatchHand } };
    // The crown sits over columns 6–9 above the disc and the side button at its upper right. The
    // four tick pixels lie 4 pixels above, below, left and right of the centre pixel (7,9).
    stampPixels(watch, 6, 0, { "kkkk", ".kk." }, colours);
    stampPixels(watch, 12, 2, { ".k", "kk" }, colours);
    stampPixels(watch, 7, 5, { "t" }, colours);
    stampPixels(watch, 7, 13, { "t" }, colours);
    stampPixels(watch, 3, 9, { "t" }, colours);
    stampPixels(watch, 11, 9, { "t" }, colours);
    // The hand pixels (9,6) and (8,7) point up and to the right, the same 45° as the 2x hand, from
    // a case-coloured pixel at (7,8).
    stampPixels(watch, 7, 6, { "..h", ".h.", "k.." }, colours);
    return watch;
}

QImage drawStopwatch2x()
{
    QImage watch = blankImage(32, 32);
    QPainter painter(&watch);
    painter.setRenderHint(QPainter::Antialiasing);
    // With radius 13 the case spans y 6 to 32, touching the bottom edge, and the crown's stem from
    // y 2 to 6 meets its top.
    QPointF centre(15, 19);
    painter.setPen(Qt::NoPen);
    painter.setBrush(WatchCase);
    painter.drawRoundedRect(QRectF(12, 0, 6, 3), 1, 1);
    painter.drawRect(QRectF(13.5, 2, 3, 4));
    // save and restore keep the rotation to the side button alone: a rect 12 to 16 pixels above
    // the centre, turned 45° clockwise to the upper right.
    painter.save();
    painter.translate(centre);
    painter.rotate(45);
    painter.drawRoundedRect(QRectF(-2, -16, 4, 4), 1, 1);
    painter.restore();
    painter.drawEllipse(centre, 13, 13);
    // The focal centre sits 4 pixels up and left, so the bezel looks lit from the upper left and
    // darkens toward the lower right.
    QRadialGradient bezel(centre + QPointF(-4, -4), 16);
    bezel.setColorAt(0, WatchBezel.lighter(115));
    bezel.setColorAt(1, WatchBezel.darker(115));
    painter.setBrush(bezel);
    painter.drawEllipse(centre, 11, 11);
    painter.setBrush(WatchFace);
    painter.drawEllipse(centre, 9, 9);
    painter.setPen(QPen(WatchTick, 1.5, Qt::SolidLine, Qt::FlatCap));
    for (int tick = 0; tick < 12; ++tick) {
        // Direction (sin, −cos) puts angle 0 straight up and turns clockwise, since y grows
        // downward. Ticks 0, 3, 6 and 9 start at 5.5 and are 3 pixels long; the others are 1.5.
        // All end at 8.5, inside the face's radius 9.
        double angle = tick * M_PI / 6;
        double inner = tick % 3 == 0 ? 5.5 : 7;
        QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * inner, centre + direction * 8.5);
    }
    painter.setPen(QPen(WatchHand, 2, Qt::SolidLine, Qt::RoundCap));
    // The hand points at π/4 and is 7.5 long. The pivot disc drawn afterwards covers its rounded
    // start.
    painter.drawLine(centre, centre + QPointF(std::sin(M_PI / 4), -std::cos(M_PI / 4)) * 7.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(WatchCase);
    painter.drawEllipse(centre, 1.6, 1.6);
    return watch;
}

// core colours the middle of the light (rows 1–2 at 1x, the glow's centre and the head dot at 2x).
// main colours its outer part.
struct LightColours
{
    QColor core;
    QColor main;
};

// The running light's place in each of the 14 frames: right across the 8 columns and back.
int lightColumn(int frame)
{
    // Frames 0–7 give columns 0–7 and frames 8–13 give columns 6–1, so neither end column is shown
    // twice when the loop wraps. For example, frame 10 gives column 4.
    return frame < 8 ? frame : 14 - frame;
}

// Which way the light runs in a frame (its trail lies behind it).
int lightDirection(int frame)
{
    // +1 means moving right. Frame 0 counts as moving left because it follows frame 13 at column
    // 1. Frame 7 at column 7 is still +1, having come from column 6.
    return (frame >= 1 && frame <= 7) ? 1 : -1;
}

QImage drawActivityStrip(const LightColours& colours, int scale)
{
    // 112 = 14 frames × 8 columns, and each frame's cell is 8·scale pixels wide.
    QImage strip = blankImage(112 * scale, 4 * scale);
    QPainter painter(&strip);
    // Antialiasing is on only at 2x, so the 1x strip stays pixel-sharp.
    painter.setRenderHint(QPainter::Antialiasing, scale > 1);
    for (int frame = 0; frame < 14; ++frame) {
        int left = frame * 8 * scale;
        int column = lightColumn(frame);
        // behind is the column step toward the trail. In frame 0 (column 0, behind +1) the trail
        // lies at columns 1 and 2.
        int behind = -lightDirection(frame);
        if (scale == 1) {
            // A dark track with its corners rounded off, and the light as one lit column
            // followed by a fading trail.
            auto rounded = [](int x, int y) { return (x == 0 || x == 7) && (y == 0 || y == 3); };
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                    if (!rounded(x, y))
                        painter.fillRect(left + x, y, 1, 1, QColor(0, 0, 0, 96));
            // Trail columns off either end of the track are dropped. Frame 8 (column 6, behind +1)
            // lights columns 7 and 8, and 8 is skipped.
            auto light = [&](int x, double strength) {
                if (x < 0 || x > 7)
                    return;
                for (int y = 0; y < 4; ++y) {
                    if (rounded(x, y))
                        continue;
                    QColor colour = (y == 1 || y == 2) ? colours.core : colours.main;
                    colour.setAlphaF(float(strength));
                    painter.fillRect(left + x, y, 1, 1, colour);
                }
            };
            // Faintest first, so the head is painted last. The translucent fills blend over the
            // dark track rather than replacing it.
            light(column + 2 * behind, 0.3);
            light(column + behind, 0.6);
            light(column, 1.0);
            continue;
        }
        painter.save();
        // The clip stops glows of radius 3 from spilling into the neighbouring frames' cells.
        // restore clears it again before the next frame.
        painter.setClipRect(QRect(left, 0, 16, 8));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 96));
        painter.drawRoundedRect(QRectF(left, 0, 16, 8), 3, 3);
        for (int step = 2; step >= 0; --step) {
            // Trail steps are 0.75 column (1.5 pixels) apart, and the +1 centres them in a doubled
            // column. In frame 7 the three centres are left+15, left+13.5 and left+12. In frame 8
            // step 2 falls at left+16, past left+15, and is skipped.
            double x = left + 2 * (column + step * behind * 0.75) + 1;
            if (x < left + 1 || x > left + 15)
                continue;
            double strength = step == 0 ? 1.0 : step == 1 ? 0.55 : 0.25;
            QRadialGradient glow(QPointF(x, 4), 3);
            QColor core = colours.core;
            QColor main = colours.main;
            QColor edge = colours.main;
            core.setAlphaF(float(strength));
            main.setAlphaF(float(strength));
            edge.setAlphaF(0);
            // The glow runs from core at its centre, through main halfway out, to transparent at
            // radius 3, all scaled by the step's strength.
            glow.setColorAt(0, core);
            glow.setColorAt(0.5, main);
            glow.setColorAt(1, edge);
            painter.setBrush(glow);
            painter.drawEllipse(QPointF(x, 4), 3, 3);
        }
        painter.setBrush(colours.core);
        // After the glows, a solid core dot at full strength marks the head's centre.
        painter.drawEllipse(QPointF(left + 2 * column + 1, 4), 1.25, 1.25);
        painter.restore();
    }
    return strip;
}

}

ArtworkList tileArtwork()
{
    const LightColours grey { { 250, 250, 250 }, { 186, 186, 190 } };
    const LightColours green { { 214, 255, 200 }, { 56, 206, 70 } };
    const LightColours orange { { 255, 236, 176 }, { 255, 146, 24 } };
    // Both grab tiles take their colours from the built-in skin's fresh and stale entries, and
    // drawGrabTile draws each at both scales.
    const GrabTileColours fresh = grabTileColours(builtInSkin().fresh);
    const GrabTileColours stale = grabTileColours(builtInSkin().stale);
    // The activity entries carry a fourth value, 8, equal to the 1x width of one frame in their
    // strip.
    return {
        { "tile-stopwatch", drawStopwatch1x(), drawStopwatch2x() },
        { "tile-query-page", drawPage(1, QueryMark1x, QueryMark2x), drawPage(2, QueryMark1x, QueryMark2x) },
        { "tile-failed-page", drawPage(1, FailedMark1x, FailedMark2x),
            drawPage(2, FailedMark1x, FailedMark2x) },
        { "activity-grey", drawActivityStrip(grey, 1), drawActivityStrip(grey, 2), 8 },
        { "activity-green", drawActivityStrip(green, 1), drawActivityStrip(green, 2), 8 },
        { "activity-orange", drawActivityStrip(orange, 1), drawActivityStrip(orange, 2), 8 },
        { "grabtile-fresh", drawGrabTile(fresh, 1), drawGrabTile(fresh, 2) },
        { "grabtile-stale", drawGrabTile(stale, 1), drawGrabTile(stale, 2) },
    };
}
