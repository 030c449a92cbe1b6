/*
 * Checks that drawing a line of text through a TextLineCache gives the same device pixels as
 * DrawSurface's plain drawText. It covers several scripts, regular and bold fonts, rectangles that
 * fit or cut the text, clipping, paint areas and device pixel ratios 1 and 2. The helper drawn
 * paints on a fresh TestCanvas; given a cache, it paints twice so that the returned canvas comes
 * from the line the first paint kept. differingPixels then compares two canvases pixel by pixel.
 * Further tests check how many lines the cache holds after a changed text, font or ratio, after
 * endPaint, and for texts with line breaks or tabs.
 */
#include "gfx/TextLineCache.h"

#include "gfx/DrawSurface.h"
#include "gfx/Font.h"

#include <gtest/gtest.h>

#include <string>

#include "TestCanvas.h"

namespace {

// Every canvas starts as Paper, so pixelsOtherThan(Paper) finds what the text touched; Ink is far
// from it in every channel.
constexpr Colour Paper { 250, 246, 232 };
constexpr Colour Ink { 20, 40, 160 };

// Corners handed to drawText in logical units; name only labels a failure message.
struct Rectangle
{
    const char* name;
    int left, top, right, bottom;
};

// The text drawn into the rectangle: through the cache (on a second canvas, so that the draw
// comes from the line the first one kept) or as drawText does it.
TestCanvas drawn(TextLineCache* lines, const Font& font, const std::string& text, Rectangle r, double ratio)
{
    // Each call builds a new 120 by 24 canvas, so the second paint starts from Paper and cannot
    // show what the first one drew.
    auto once = [&] {
        TestCanvas canvas(120, 24, Paper, ratio);
        canvas.paint([&](DrawSurface& surface) {
            surface.selectFont(font);
            surface.setTextColor(Ink);
            if (lines)
                surface.drawText(*lines, text, r.left, r.top, r.right, r.bottom);
            else
                surface.drawText(text, r.left, r.top, r.right, r.bottom);
        });
        return canvas;
    };
    // The first paint only fills the cache and its canvas is thrown away.
    if (lines)
        once();
    return once();
}

// Loops over a's size, so both canvases must be the same size; drawn always makes 120 by 24
// logical units, which is 240 by 48 device pixels at ratio 2.
int differingPixels(const TestCanvas& a, const TestCanvas& b)
{
    int count = 0;
    for (int y = 0; y < a.image().height(); ++y) {
        for (int x = 0; x < a.image().width(); ++x)
            count += !(a.at(x, y) == b.at(x, y));
    }
    return count;
}

} // namespace

// Each text, font, rectangle and ratio gets a new cache: 8 texts × 2 fonts × 5 rectangles × 2
// ratios gives 160 comparisons.
TEST(TextLineCache, AKeptLineDrawsTheSamePixelsAsDrawingItsText)
{
    Font regular("Verdana", 8);
    Font bold("Verdana", 8, FontWeight::Bold);
    const std::string texts[] = {
        "Plain headline with digits 0123",
        "R&D: a & b",
        "\xE6\x96\xB0\xE9\x97\xBB \xE6\xA0\x87\xE9\xA2\x98", // ideographs
        "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 world", // Arabic, then Latin
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", // Hebrew
        "cafe\xCC\x81 na\xC3\xAFve", // a combining accent
        "caf\xE9 \xFC"
        "ber", // Latin-1 bytes
        "fjord jiffy Wavy",
    };
    for (const std::string& text : texts) {
        for (const Font* font : { &regular, &bold }) {
            // The rectangles are built from the text's own size: they fit it exactly, halve its
            // width or height, or move it 7 units left and 3 up, past the canvas edge.
            const Size size = font->textSize(text);
            const Rectangle rectangles[] = {
                { "its own size", 3, 4, 3 + size.width, 4 + size.height },
                { "wider and taller", 2, 2, 118, 22 },
                { "narrower", 3, 4, 3 + size.width / 2, 4 + size.height },
                { "shorter", 3, 4, 3 + size.width, 4 + size.height / 2 },
                { "partly outside", -7, -3, -7 + size.width, -3 + size.height },
            };
            for (const Rectangle& r : rectangles) {
                for (double ratio : { 1.0, 2.0 }) {
                    TextLineCache lines;
                    const TestCanvas kept = drawn(&lines, *font, text, r, ratio);
                    const TestCanvas plain = drawn(nullptr, *font, text, r, ratio);
                    EXPECT_EQ(differingPixels(kept, plain), 0)
                        << text << (font == &bold ? " bold" : "") << ", " << r.name << ", ratio " << ratio;
                    // Two draws of the same text and font went into this cache, so a count of 1
                    // shows the second draw added no line, even when the rectangle cut the text.
                    EXPECT_EQ(lines.size(), 1u);
                }
            }
        }
    }
}

// One cache is shared by every draw, and each later draw changes one of text, font or ratio; each
// must match a plain draw rather than reuse the first line.
TEST(TextLineCache, AChangedTextOrFontFindsNoKeptLine)
{
    Font regular("Verdana", 8);
    Font bold("Verdana", 8, FontWeight::Bold);
    const Rectangle r { "wide", 2, 2, 118, 22 };
    TextLineCache lines;
    const TestCanvas first = drawn(&lines, regular, "First title", r, 1);
    EXPECT_EQ(differingPixels(drawn(&lines, regular, "Second title", r, 1),
                  drawn(nullptr, regular, "Second title", r, 1)),
        0);
    EXPECT_EQ(
        differingPixels(drawn(&lines, bold, "First title", r, 1), drawn(nullptr, bold, "First title", r, 1)),
        0);
    // The same text and font at ratio 2 must not be served by the line kept at ratio 1.
    EXPECT_EQ(differingPixels(
                  drawn(&lines, regular, "First title", r, 2), drawn(nullptr, regular, "First title", r, 2)),
        0);
    // Drawing the first key again, after three other lines were added, reproduces first exactly.
    EXPECT_EQ(differingPixels(drawn(&lines, regular, "First title", r, 1), first), 0);
    // There is one line each for regular "First title", regular "Second title", bold "First title"
    // and "First title" at ratio 2; the repeat added none.
    EXPECT_EQ(lines.size(), 4u);
}

// endPaint keeps only the lines drawn since the last endPaint: one, two, three followed by two,
// three, four drops "one" and adds "four", still 3.
TEST(TextLineCache, APaintKeepsOnlyTheLinesItDrew)
{
    Font font("Verdana", 8);
    TextLineCache lines;
    TestCanvas canvas(120, 40, Paper);
    auto paint = [&](std::initializer_list<const char*> texts) {
        canvas.paint([&](DrawSurface& surface) {
            surface.selectFont(font);
            // Rows are 13 logical units tall from the top, so three fit the 40-unit canvas.
            int top = 0;
            for (const char* text : texts) {
                surface.drawText(lines, text, 0, top, 120, top + 13);
                top += 13;
            }
            // Called inside the paint, after all its drawText calls, so the lines just drawn count
            // as used.
            lines.endPaint();
        });
    };
    paint({ "one", "two", "three" });
    EXPECT_EQ(lines.size(), 3u);
    paint({ "two", "three", "four" });
    EXPECT_EQ(lines.size(), 3u);
    paint({ "four" });
    EXPECT_EQ(lines.size(), 1u);
    paint({});
    EXPECT_EQ(lines.size(), 0u);
}

// Texts holding \n, \t or \r must still look as plain drawText draws them, and the cache must keep
// no line for them.
TEST(TextLineCache, TextsWithLineBreaksOrTabsAreDrawnAsDrawTextDoes)
{
    Font font("Verdana", 8);
    const Rectangle r { "wide", 2, 2, 118, 22 };
    for (const char* text : { "two\nlines", "a\ttab", "carriage\rreturn" }) {
        TextLineCache lines;
        EXPECT_EQ(differingPixels(drawn(&lines, font, text, r, 1), drawn(nullptr, font, text, r, 1)), 0)
            << text;
        EXPECT_EQ(lines.size(), 0u) << text;
    }
}

// Every text is wider than the 120-unit canvas, so the kept line is only partly shown.
TEST(TextLineCache, ALineLongerThanTheClippingShowsWhatDrawingItsTextShows)
{
    Font regular("Verdana", 8);
    Font bold("Verdana", 8, FontWeight::Bold);
    const std::string texts[] = {
        "Headline 12 of bench Tesk 3: the harbour board meets on Thursday at noon",
        "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 and "
        "then a long Latin tail after the Arabic words",
        "\xE6\x96\xB0\xE9\x97\xBB \xE6\xA0\x87\xE9\xA2\x98 \xE6\x96\xB0\xE9\x97\xBB \xE6\xA0\x87\xE9\xA2\x98 "
        "mixed with Latin words and more ideographs \xE6\x96\xB0\xE9\x97\xBB",
        "cafe\xCC\x81 na\xC3\xAFve fjord jiffy Wavy AVATAR office affluent VAVAVA",
    };
    // Where the surface shows the line: its own clipping, a paint's area, or both.
    struct Window
    {
        const char* name;
        bool clip;
        bool area;
        int left, right;
    };
    const Window windows[] = {
        { "clipped at both ends", true, false, 21, 97 },
        { "a paint's area", false, true, 30, 70 },
        { "clipped and a paint's area", true, true, 10, 60 },
    };
    for (const std::string& text : texts) {
        for (const Font* font : { &regular, &bold }) {
            const Size size = font->textSize(text);
            // Stops the test if a text fits the canvas, because then nothing would be cut off.
            ASSERT_GT(size.width, 120) << text;
            for (const Window& w : windows) {
                // At -57 and -3 the line starts left of the canvas; at 4 and 33 its end runs past
                // the right edge.
                for (int left : { -57, -3, 4, 33 }) {
                    for (double ratio : { 1.0, 2.0 }) {
                        auto draw = [&](TextLineCache* lines) {
                            TestCanvas canvas(120, 24, Paper, ratio);
                            canvas.paint([&](DrawSurface& surface) {
                                surface.selectFont(*font);
                                surface.setTextColor(Ink);
                                if (w.clip)
                                    surface.clipTo(w.left, 3, w.right, 20);
                                // With clipping as well, the area starts 5 units inside the clip
                                // so the two left edges differ. For example, clip 10 to 60 gives
                                // an area of 15 to 80.
                                if (w.area)
                                    surface.setPaintArea(w.clip ? w.left + 5 : w.left, 0, w.right + 20, 24);
                                if (lines)
                                    surface.drawText(*lines, text, left, 4, left + size.width, 4 + size.height);
                                else
                                    surface.drawText(text, left, 4, left + size.width, 4 + size.height);
                            });
                            return canvas;
                        };
                        TextLineCache lines;
                        // Warms the cache; only the second draw, on a fresh canvas, is compared.
                        draw(&lines);
                        const TestCanvas kept = draw(&lines);
                        const TestCanvas plain = draw(nullptr);
                        // Outside a paint's area the window keeps its previous frame: only what
                        // the area shows must agree.
                        const int from = int((w.area ? (w.clip ? w.left + 5 : w.left) : 0) * ratio);
                        // Example at ratio 2 for "a paint's area": device columns 60 up to 180,
                        // since min(120, 70 + 20) is 90.
                        const int to = int((w.area ? std::min(120, w.right + 20) : 120) * ratio);
                        int differing = 0;
                        for (int y = 0; y < kept.image().height(); ++y) {
                            for (int x = from; x < to; ++x)
                                differing += !(kept.at(x, y) == plain.at(x, y));
                        }
                        EXPECT_EQ(differing, 0) << text << (font == &bold ? " bold" : "") << ", " << w.name
                                                << ", from " << left << ", ratio " << ratio;
                        // The plain draw must show some ink; otherwise all pixels agreeing would
                        // prove nothing.
                        EXPECT_GT(plain.pixelsOtherThan(Paper).size(), 0u);
                    }
                }
            }
        }
    }
}
