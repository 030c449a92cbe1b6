/*
 * Draws the title bar's pictures from character rows: three button glyphs, a striped grip and the
 * wordmark, each at 1x and at exactly twice the size. The glyphs and the stripe map straight
 * through the Ink palette. The wordmark also passes through engraved, which adds a light edge
 * below its ink. Its 2x version is not scaled from the 1x rows but assembled from separate letter
 * shapes stamped onto a 74×22 canvas.
 */
#include "TitleBarArt.h"

#include "Palette.h"
#include "PixelArt.h"

#include <QPainter>

namespace {

// Three colours cover every picture here: '#' for ink, 'p' for the dot of the i, and 's' for the
// grip stripe.
const PixelPalette Ink {
    { '#', Palette::Ink },
    { 'p', Palette::TileBottom },
    { 's', Palette::BarStripe },
};

// The buttons are 5×7 at 1x and 10×14 at 2x, so each doubled glyph fills exactly twice the area.
const PixelRows Help {
    ".###.",
    "#...#",
    "....#",
    "..##.",
    "..#..",
    ".....",
    "..#..",
};
const PixelRows Help2x {
    "..######..",
    ".########.",
    "###....###",
    "##......##",
    "........##",
    ".......###",
    ".....####.",
    "....####..",
    "....##....",
    "....##....",
    "..........",
    "..........",
    "....##....",
    "....##....",
};
const PixelRows Minimize {
    ".....",
    ".....",
    ".....",
    ".....",
    ".....",
    "#####",
    "#####",
};
const PixelRows Minimize2x {
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "..........",
    "##########",
    "##########",
    "##########",
    "##########",
};
const PixelRows Exit {
    ".....",
    "#...#",
    ".#.#.",
    "..#..",
    ".#.#.",
    "#...#",
    ".....",
};
const PixelRows Exit2x {
    "..........",
    "..........",
    "##......##",
    "###....###",
    ".###..###.",
    "..######..",
    "...####...",
    "...####...",
    "..######..",
    ".###..###.",
    "###....###",
    "##......##",
    "..........",
    "..........",
};
// Three one-row lines with a gap row above each. The 2x version doubles both lines and gaps to two
// rows.
const PixelRows Stripe {
    "......",
    "ssssss",
    "......",
    "ssssss",
    "......",
    "ssssss",
};
const PixelRows Stripe2x {
    "............",
    "............",
    "ssssssssssss",
    "ssssssssssss",
    "............",
    "............",
    "ssssssssssss",
    "ssssssssssss",
    "............",
    "............",
    "ssssssssssss",
    "ssssssssssss",
};

// "Nimbrel" in Nimbrel's own lettering: capitals and ascenders nine pixels high, the x-height
// six, the dot of the i in the tiles' purple.
const PixelRows Wordmark {
    ".....................................",
    ".#...#...........#................#..",
    ".##..#.p.........#................#..",
    ".##..#...........#................#..",
    ".#.#.#.#.######..#.##..#.##..###..#..",
    ".#.#.#.#.#..#..#.##..#.##...#...#.#..",
    ".#.#.#.#.#..#..#.#...#.#....#####.#..",
    ".#..##.#.#..#..#.#...#.#....#.....#..",
    ".#..##.#.#..#..#.##..#.#....#...#.#..",
    ".#...#.#.#..#..#.#.##..#.....###...#.",
    ".....................................",
};

// Light below every pixel of ink that has no ink under it: the letters look pressed into the bar.
QImage engraved(const QImage& ink)
{
    // The result has the same size as the ink. The loop stops at the second-to-last row so y + 1
    // stays in range, and ink on the last row gets no light. Wordmark stems ending on row 9 are
    // lit on row 10, its empty last row.
    QImage result = blankImage(ink.width(), ink.height());
    for (int y = 0; y + 1 < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (qAlpha(ink.pixel(x, y)) != 0 && qAlpha(ink.pixel(x, y + 1)) == 0)
                result.setPixelColor(x, y + 1, Palette::Engraving);
    // The light is written first and the ink is then drawn over it.
    drawOver(result, 0, 0, ink);
    return result;
}

// The doubled wordmark is redrawn letter by letter: stems two pixels wide, and rounder shoulders
// and bowls than the small one can have. Capitals and ascenders run from row 2 to row 19, the
// x-height from row 8.
const PixelRows N2x {
    "###.....##",
    "###.....##",
    "###.....##",
    "####....##",
    "####....##",
    "####....##",
    "##.##...##",
    "##.##...##",
    "##.##...##",
    "##..##..##",
    "##..##..##",
    "##..##..##",
    "##...##.##",
    "##...##.##",
    "##...##.##",
    "##....####",
    "##....####",
    "##....####",
};
const PixelRows I2x {
    "pp",
    "pp",
    "..",
    "..",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
    "##",
};
const PixelRows M2x {
    "##.###...###..",
    "#############.",
    "##....##....##",
    "##....##....##",
    "##....##....##",
    "##....##....##",
    "##....##....##",
    "##....##....##",
    "##....##....##",
    "##....##....##",
    "##....##....##",
    "##....##....##",
};
const PixelRows B2x {
    "##........",
    "##........",
    "##........",
    "##........",
    "##........",
    "##........",
    "##.####...",
    "########..",
    "###...###.",
    "##.....###",
    "##......##",
    "##......##",
    "##......##",
    "##......##",
    "##.....###",
    "###...###.",
    "########..",
    "##.####...",
};
const PixelRows R2x {
    "##..####",
    "##.#####",
    "#####...",
    "###.....",
    "##......",
    "##......",
    "##......",
    "##......",
    "##......",
    "##......",
    "##......",
    "##......",
};
const PixelRows E2x {
    "..######..",
    ".########.",
    "###....###",
    "##......##",
    "##......##",
    "##########",
    "##########",
    "##........",
    "##........",
    "###.....##",
    ".#########",
    "..######..",
};
const PixelRows L2x {
    "##..",
    "##..",
    "##..",
    "##..",
    "##..",
    "##..",
    "##..",
    "##..",
    "##..",
    "##..",
    "##..",
    "##..",
    "##..",
    "##..",
    "##..",
    "##..",
    "###.",
    ".###",
};

QImage drawWordmark2x()
{
    // 74×22 is twice the 1x wordmark's 37×11. Every letter ends on row 19, leaving rows 20–21 for
    // the engraving. The x positions leave 2-pixel gaps and margins: N 2–11, I 14–15, M 18–31, B
    // 34–43, R 46–53, E 56–65, L 68–71. The i starts at row 4, so its dot fills rows 4–5 and its
    // stem 8–19.
    QImage ink = blankImage(74, 22);
    stampPixels(ink, 2, 2, N2x, Ink);
    stampPixels(ink, 14, 4, I2x, Ink);
    stampPixels(ink, 18, 8, M2x, Ink);
    stampPixels(ink, 34, 2, B2x, Ink);
    stampPixels(ink, 46, 8, R2x, Ink);
    stampPixels(ink, 56, 8, E2x, Ink);
    stampPixels(ink, 68, 2, L2x, Ink);
    return engraved(ink);
}

}

ArtworkList titleBarArtwork()
{
    // The 1x wordmark is engraved here from its rows. drawWordmark2x engraves its own canvas.
    return {
        { "titlebar-help", pixelPicture(Help, Ink), pixelPicture(Help2x, Ink) },
        { "titlebar-minimize", pixelPicture(Minimize, Ink), pixelPicture(Minimize2x, Ink) },
        { "titlebar-exit", pixelPicture(Exit, Ink), pixelPicture(Exit2x, Ink) },
        { "titlebar-stripe", pixelPicture(Stripe, Ink), pixelPicture(Stripe2x, Ink) },
        { "wordmark", engraved(pixelPicture(Wordmark, Ink)), drawWordmark2x() },
    };
}
