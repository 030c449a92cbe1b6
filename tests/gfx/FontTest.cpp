#include "gfx/Font.h"

#include "gfx/DrawSurface.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include "TestCanvas.h"

namespace {

constexpr Colour White { 255, 255, 255 };
constexpr Colour Black { 0, 0, 0 };

// The bounding box of every device pixel that is not the background, as left, top, right,
// bottom (exclusive); all -1 when there is none.
struct Ink
{
    int left { -1 }, top { -1 }, right { -1 }, bottom { -1 };
    bool any() const { return left >= 0; }
};

Ink inkOf(const TestCanvas& canvas, Colour background)
{
    Ink ink;
    for (auto [x, y] : canvas.pixelsOtherThan(background)) {
        if (!ink.any()) {
            ink = { x, y, x + 1, y + 1 };
            continue;
        }
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x + 1);
        ink.bottom = std::max(ink.bottom, y + 1);
    }
    return ink;
}

TestCanvas textCanvas(const Font& font, std::string_view text, int width, int height, TextWrap wrap,
    double ratio = 1, int left = 0, int top = 0, int right = -1, int bottom = -1)
{
    TestCanvas canvas(width, height, White, ratio);
    canvas.paint([&](DrawSurface& surface) {
        surface.selectFont(font);
        surface.setTextColor(Black);
        surface.drawText(text, left, top, right < 0 ? width : right, bottom < 0 ? height : bottom, wrap);
    });
    return canvas;
}

} // namespace

TEST(Font, PointsBecomePixelsAtNinetySixDotsPerInch)
{
    const std::pair<int, int> cases[]
        = { { 8, 11 }, { 7, 9 }, { 9, 12 }, { 10, 13 }, { 12, 16 }, { 72, 96 } };
    for (auto [points, pixels] : cases) {
        Font font("Verdana", points);
        EXPECT_EQ(font.pixelSize(), pixels) << points;
        EXPECT_EQ(QFontInfo(font.qfont()).pixelSize(), pixels) << points;
    }
}

TEST(Font, VerdanaIsFoundOrSubstitutedAndKeepsItsName)
{
    Font font("Verdana", 8, FontWeight::Bold);
    EXPECT_EQ(font.face(), "Verdana");
    EXPECT_EQ(font.points(), 8);
    EXPECT_EQ(font.weight(), FontWeight::Bold);
    EXPECT_TRUE(QFontInfo(font.qfont()).bold());
    // Whatever face fontconfig picked, it has glyphs and a line height near the pixel size.
    EXPECT_GE(font.height(), 11);
    EXPECT_LE(font.height(), 16);
    EXPECT_GT(font.textSize("Headline").width, 20);
}

TEST(Font, MessageFontsAreMadeOnceAndTheSecondIsBold)
{
    const Font& normal = Font::messageFont();
    const Font& bold = Font::messageFont(FontWeight::Bold);
    EXPECT_EQ(&normal, &Font::messageFont(FontWeight::Normal));
    EXPECT_EQ(normal.weight(), FontWeight::Normal);
    EXPECT_EQ(bold.weight(), FontWeight::Bold);
    EXPECT_EQ(normal.face(), bold.face());
    EXPECT_GT(normal.points(), 0);
}

TEST(TextSize, MeasuresOneLineInTheFontOrTheMessageFont)
{
    Font font("Verdana", 8);
    Font bold("Verdana", 8, FontWeight::Bold);
    EXPECT_EQ(font.textSize(""), (Size { 0, font.height() }));
    EXPECT_LT(font.textSize("i").width, font.textSize("iii").width);
    EXPECT_LE(font.textSize("Weather").width, bold.textSize("Weather").width);
    EXPECT_EQ(textSize(&font, "Weather"), font.textSize("Weather"));
    EXPECT_EQ(textSize(nullptr, "Weather"), Font::messageFont().textSize("Weather"));
    // Not UTF-8: the byte counts as its Latin-1 character.
    EXPECT_EQ(font.textSize("caf\xE9"), font.textSize("caf\xC3\xA9"));
}

TEST(TextSize, MatchesTheInkThatDrawingLeaves)
{
    Font font("Verdana", 8);
    const Size size = font.textSize("Market news 42");
    TestCanvas canvas = textCanvas(font, "Market news 42", 200, 30, TextWrap::SingleLine);
    Ink ink = inkOf(canvas, White);
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, 0);
    EXPECT_LE(ink.right, size.width + 1);
    EXPECT_GT(ink.right, size.width - 4);
    EXPECT_LE(ink.bottom, size.height);
}

TEST(DrawText, IsClippedToItsRectangleOverATransparentBackground)
{
    Font font("Verdana", 8);
    TestCanvas canvas = textCanvas(
        font, "A long headline that does not fit", 100, 30, TextWrap::SingleLine, 1, 10, 5, 50, 25);
    Ink ink = inkOf(canvas, White);
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 50);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 25);
    // Between the letters the background shows.
    EXPECT_EQ(canvas.at(11, 24), White);
}

TEST(DrawText, BreaksBetweenWordsOnlyWhenAsked)
{
    Font font("Verdana", 8);
    const std::string_view text = "Rain later today";
    const int width = font.textSize("Rain later").width - 2;
    Ink single = inkOf(textCanvas(font, text, width, 60, TextWrap::SingleLine), White);
    Ink wrapped = inkOf(textCanvas(font, text, width, 60, TextWrap::WordBreak), White);
    ASSERT_TRUE(single.any() && wrapped.any());
    EXPECT_LE(single.bottom, font.height());
    EXPECT_GT(wrapped.bottom, font.height() * 2);
    // Line feeds break lines either way.
    Ink lines = inkOf(textCanvas(font, "one\ntwo", 100, 60, TextWrap::SingleLine), White);
    EXPECT_GT(lines.bottom, font.height());
}

TEST(DrawText, ShowsAmpersandsAndAnyScript)
{
    Font font("Verdana", 8);
    // No mnemonic processing: a lone ampersand is drawn.
    EXPECT_TRUE(inkOf(textCanvas(font, "&", 20, 20, TextWrap::SingleLine), White).any());
    EXPECT_GT(inkOf(textCanvas(font, "A&B", 60, 20, TextWrap::SingleLine), White).right,
        inkOf(textCanvas(font, "AB", 60, 20, TextWrap::SingleLine), White).right + 3);
    // UTF-8 and the Latin-1 byte of the same character draw alike.
    EXPECT_EQ(textCanvas(font, "caf\xC3\xA9", 60, 20, TextWrap::SingleLine).image(),
        textCanvas(font, "caf\xE9", 60, 20, TextWrap::SingleLine).image());
    // Cyrillic shows its letters, not the Latin-1 reading of its bytes.
    EXPECT_NE(textCanvas(font, "\xD0\x9D\xD0\xBE", 60, 20, TextWrap::SingleLine).image(),
        textCanvas(font, "\xC3\x90\xC2\x9D\xC3\x90\xC2\xBE", 60, 20, TextWrap::SingleLine).image());
    EXPECT_LT(
        font.textSize("\xD0\x9D\xD0\xBE").width, font.textSize("\xC3\x90\xC2\x9D\xC3\x90\xC2\xBE").width);
}

// Headlines carry emoji; drawn in black, a picture in colour shows that a font drew it and not
// a box (the program's packages bring a colour emoji font).
TEST(DrawText, AnEmojiDrawsAsItsColouredPicture)
{
    Font font("Verdana", 8);
    const QImage image = textCanvas(font, "\xF0\x9F\x8C\x8A", 30, 20, TextWrap::SingleLine).image();
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb c = image.pixel(x, y);
            coloured += qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
        }
    EXPECT_GT(coloured, 10);
}

TEST(DrawText, IsDrawnAtTheDeviceResolution)
{
    Font font("Verdana", 8);
    TestCanvas single = textCanvas(font, "Nimbrel", 60, 16, TextWrap::SingleLine, 1);
    TestCanvas twice = textCanvas(font, "Nimbrel", 60, 16, TextWrap::SingleLine, 2);
    Ink singleInk = inkOf(single, White);
    Ink twiceInk = inkOf(twice, White);
    ASSERT_TRUE(singleInk.any() && twiceInk.any());
    // The same place and size, logically.
    EXPECT_NEAR(twiceInk.right / 2.0, singleInk.right, 2);
    EXPECT_NEAR(twiceInk.bottom / 2.0, singleInk.bottom, 2);
    // Not the 1x text drawn twice as large: some two by two block of device pixels differs.
    bool finer = false;
    for (int y = 0; y + 1 < twice.image().height() && !finer; y += 2) {
        for (int x = 0; x + 1 < twice.image().width() && !finer; x += 2) {
            Colour corner = twice.at(x, y);
            finer = !(twice.at(x + 1, y) == corner) || !(twice.at(x, y + 1) == corner)
                || !(twice.at(x + 1, y + 1) == corner);
        }
    }
    EXPECT_TRUE(finer);
}

TEST(DrawText, UsesTheTextColourAndTheSelectedFont)
{
    Font normal("Verdana", 8);
    Font bold("Verdana", 8, FontWeight::Bold);
    auto draw = [&](const Font& font, Colour colour) {
        TestCanvas canvas(80, 20, White);
        canvas.paint([&](DrawSurface& surface) {
            surface.selectFont(font);
            surface.setTextColor(colour);
            surface.drawText("Headline", 0, 0, 80, 20);
        });
        return canvas;
    };
    // Red text over white: every touched pixel is a tint of red, some of them deep.
    TestCanvas red = draw(normal, { 255, 0, 0 });
    bool deep = false;
    for (auto [x, y] : red.pixelsOtherThan(White)) {
        const Colour colour = red.at(x, y);
        EXPECT_EQ(colour.red, 255) << colour;
        EXPECT_EQ(colour.green, colour.blue) << colour;
        deep = deep || colour.green < 100;
    }
    EXPECT_TRUE(deep);
    EXPECT_GT(
        draw(bold, Black).pixelsOtherThan(White).size(), draw(normal, Black).pixelsOtherThan(White).size());
}
