/*
 * Checks TilePainter by painting fake tiles onto TestCanvas images and comparing pixels, either
 * against a second paint that differs in one setting or against the skin's images and colours read
 * directly. The fixture owns the resources, the skin registry and the painter, and its paint
 * helper fills a canvas with Background, paints a tile at the origin and can hand back the
 * TilePaintResult. The helpers in the anonymous namespace turn two canvases into a set of
 * differing pixels, and that set into an ink width, a strongest colour or the index of the nearest
 * expected colour. Text can then be judged by its extent and hue without matching glyph pixels
 * exactly. Several tests run at pixel ratios 1 and 2, where Area coordinates are device pixels and
 * are scaled by the ratio.
 */
#include "presentation/TilePainter.h"

#include "gfx/Font.h"
#include "gfx/Image.h"
#include "gfx/TestCanvas.h"
#include "gfx/TextLineCache.h"
#include "presentation/FakeTileContent.h"
#include "presentation/Skin.h"
#include "presentation/SkinRegistry.h"
#include "presentation/TileResources.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace {

// Device-pixel rectangle, right and bottom excluded.
struct Area
{
    // Half-open bounds: an Area { 1, 27, 25, 50 } covers x 1 to 24 and y 27 to 49.
    int left, top, right, bottom;
};

using PixelSet = std::set<std::pair<int, int>>;

// Visits every pixel of the area row by row and records the (x, y) of each whose colours compare
// unequal, so only operator== on Colour is needed. An empty set means the two canvases agree
// there. The set orders pixels by x first, then by y.
PixelSet differences(const TestCanvas& a, const TestCanvas& b, Area area)
{
    PixelSet found;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (!(a.at(x, y) == b.at(x, y)))
                found.insert({ x, y });
        }
    }
    return found;
}

// Returns the horizontal extent from the leftmost to the rightmost inked column, inclusive,
// ignoring y; an empty set gives 0. Ink at (3, 9) and (7, 2) gives 7 - 3 + 1 = 5.
int inkWidth(const PixelSet& ink)
{
    if (ink.empty())
        return 0;
    // The lexicographic extremes seed the bounds, and the loop then settles the least and greatest
    // x over every pixel.
    auto [least, most] = std::minmax_element(ink.begin(), ink.end());
    int left = least->first, right = most->first;
    for (const auto& [x, y] : ink) {
        left = std::min(left, x);
        right = std::max(right, x);
    }
    return right - left + 1;
}

// The colour of the strongest ink among the pixels that differ from the blank paint.
Colour strongestInk(const TestCanvas& canvas, const TestCanvas& blank, Area area)
{
    // With no differing pixel, the blank canvas's colour at the area's top-left corner is
    // returned.
    Colour strongest = blank.at(area.left, area.top);
    int best = -1;
    for (const auto& [x, y] : differences(canvas, blank, area)) {
        const Colour a = canvas.at(x, y);
        const Colour b = blank.at(x, y);
        // Manhattan distance over the three channels: a pixel (10, 20, 30) against a blank (1, 2,
        // 3) scores 9 + 18 + 27 = 54. Because the comparison is strict, ties keep the earlier
        // pixel in set order.
        const int distance
            = std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
        if (distance > best) {
            best = distance;
            strongest = a;
        }
    }
    return strongest;
}

// Which of the colours lies nearest.
int nearest(Colour colour, std::initializer_list<Colour> candidates)
{
    int index = 0, found = -1;
    long best = -1;
    for (Colour candidate : candidates) {
        // Squared Euclidean distance, widened to long. Ties keep the earlier candidate, and an
        // empty list gives -1. Tests compare the returned index, so the order of the candidates
        // matters.
        const long d = long(colour.red - candidate.red) * (colour.red - candidate.red)
            + long(colour.green - candidate.green) * (colour.green - candidate.green)
            + long(colour.blue - candidate.blue) * (colour.blue - candidate.blue);
        if (best < 0 || d < best) {
            best = d;
            found = index;
        }
        ++index;
    }
    return found;
}

Colour imagePixel(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    // Alpha is dropped, so only opaque source pixels compare meaningfully against the canvas.
    return { uint8_t(qRed(pixel)), uint8_t(qGreen(pixel)), uint8_t(qBlue(pixel)) };
}

// Every test canvas starts filled with this colour, so any pixel the painter leaves untouched
// keeps it.
constexpr Colour Background { 1, 2, 3 };

class TilePainterTest : public ::testing::Test
{
protected:
    // Blank loading and empty texts keep the fixture's nothing content from drawing any status
    // text, so it serves as a reference with no ink in the item area.
    TilePainterTest()
    {
        nothing.loading = "";
        nothing.empty = "";
    }

    // Paints the whole tile at (0, 0) at the given logical size, and ratio scales the canvas to
    // device pixels. The painter's result is copied out only when result is given.
    TestCanvas paint(const FakeTileContent& content, const TileAppearance& appearance, int width, int height,
        double ratio = 1, TilePaintResult* result = nullptr)
    {
        TestCanvas canvas(width, height, Background, ratio);
        canvas.paint([&](DrawSurface& surface) {
            TilePaintResult painted = painter.paint(surface, 0, 0, width, height, content, appearance);
            if (result)
                *result = painted;
        });
        return canvas;
    }

    // The default of 43 is the 52-pixel tile height less 9, the same relation the tests keep by
    // calling tall(height - 9).
    static TileAppearance tall(int viewHeight = 43)
    {
        TileAppearance appearance;
        appearance.viewHeight = viewHeight;
        return appearance;
    }

    // Reads the fresh set of whichever skin is currently selected, so a test that selects another
    // skin sees that skin's colours.
    const SkinColours& fresh() const { return skins.current().colours(SkinSet::Fresh); }

    // A Tesk without items or status texts: only the background, frame and slots.
    FakeTileContent nothing;
    // Declared before painter, which takes both, so the language constructs them first.
    TileResources resources;
    SkinRegistry skins { SkinLoader("/nonexistent", nullptr), nullptr };
    TilePainter painter { resources, skins };
};

} // namespace

TEST_F(TilePainterTest, TheBackgroundRunsFromBaseTopToBaseBottomUnderTheRepeatedBand)
{
    // A skin without a band shows the gradient's first rows.
    auto bandless = Skin::builtIn();
    // Both sets lose their band, so nothing is tiled over the gradient at the top.
    bandless->setGrabTile(SkinSet::Fresh, nullptr);
    bandless->setGrabTile(SkinSet::Stale, nullptr);
    bandless->setName("bandless.skin");
    // append hands back the new skin's index, which selectSkin must accept before any paint.
    ASSERT_TRUE(skins.selectSkin(skins.append(std::move(bandless))));

    for (double ratio : { 1.0, 2.0 }) {
        for (bool isFresh : { true, false }) {
            FakeTileContent content;
            content.fresh = isFresh;
            content.empty = "";
            TestCanvas canvas = paint(content, tall(), 182, 52, ratio);
            const SkinColours& colours = skins.current().colours(isFresh ? SkinSet::Fresh : SkinSet::Stale);
            // Logical x 100, scaled into device pixels.
            const int x = int(100 * ratio);
            auto near = [](Colour a, Colour b) {
                return std::abs(a.red - b.red) <= 2 && std::abs(a.green - b.green) <= 2
                    && std::abs(a.blue - b.blue) <= 2;
            };
            // Row 0 and the last row are the frame's.
            EXPECT_TRUE(near(canvas.at(x, int(ratio)), colours.basetop)) << canvas.at(x, int(ratio));
            // At ratio 1 the frame's bottom row is 51, so row 50 is the last one inside; at ratio
            // 2 the frame takes rows 102 and 103, so int(102) - 1 = 101 is the last one inside.
            const int lastInside = int(51 * ratio) - 1;
            EXPECT_TRUE(near(canvas.at(x, lastInside), colours.basebottom)) << canvas.at(x, lastInside);
        }
    }

    // The built-in band repeats from (1, 1), brightened while the Tesk alerts.
    ASSERT_TRUE(skins.selectSkin(0));
    // The bright band is fetched after the alert level is set, so the expected pixels come from
    // the same state that the paint uses.
    skins.setAlertLevel(14);
    const Image& band = *skins.current().grabTile(SkinSet::Fresh);
    const Image& bright = *skins.current().brightGrabTile();
    for (bool alerting : { false, true }) {
        FakeTileContent content;
        content.alerting = alerting;
        TestCanvas canvas = paint(content, tall(), 182, 52);
        const QImage& pixels = (alerting ? bright : band).pixels();
        for (int x : { 30, 61, 100, 150 }) {
            // The band is 20 pixels wide and starts at (1, 1), so tile x 61 maps to band column 0
            // and y 3 to band row 2.
            for (int y : { 1, 3, 5 })
                EXPECT_EQ(canvas.at(x, y), imagePixel(pixels, (x - 1) % 20, y - 1)) << x << "," << y;
        }
    }
}

TEST_F(TilePainterTest, TheUnreadCountShowsTheNumberOrAnArrowAboveNinetyNine)
{
    // Each case adds its unread and visited items plus four hidden ones, which the count must
    // leave out. Zero unread items with read ones still shows 0, and any count from 100 up shows
    // an arrow.
    const struct
    {
        int unread;
        int visited;
        std::string shown;
    } cases[]
        = { { 0, 3, "0" }, { 7, 0, "7" }, { 7, 40, "7" }, { 99, 0, "99" }, { 100, 0, ">" }, { 150, 0, ">" } };
    // The lower slot, where the badge goes; hiding the badge in the blank paint isolates the
    // count's pixels.
    const Area countArea { 1, 27, 25, 50 };
    for (const auto& c : cases) {
        FakeTileContent content;
        content.addItems(c.unread, "Unread");
        content.addItems(c.visited, "Read", { .visited = true });
        content.addItems(4, "Hidden", { .hidden = true });
        TilePaintResult result;
        TestCanvas shown = paint(content, tall(), 182, 52, 1, &result);
        TileAppearance noCount = tall();
        noCount.badgeHidden = true;
        TestCanvas blank = paint(content, noCount, 182, 52);
        EXPECT_EQ(result.unreadCount, c.unread);
        EXPECT_EQ(result.hasUnread, c.unread > 0);

        // The count's own ink, against the same text drawn alone in the bold font.
        const PixelSet ink = differences(shown, blank, countArea);
        // The expected text drawn in bold on an empty canvas gives the width that the count's ink
        // must match, so digits and the arrow are told apart by their extent.
        TestCanvas alone(60, 20, Background);
        TestCanvas nothing(60, 20, Background);
        alone.paint([&](DrawSurface& surface) {
            surface.selectFont(resources.boldFont());
            surface.setTextColor({ 255, 255, 255 });
            surface.drawText(c.shown, 10, 2, 50, 18);
        });
        EXPECT_EQ(inkWidth(ink), inkWidth(differences(alone, nothing, { 0, 0, 60, 20 }))) << c.shown;
        // The count takes the plain text colour while any item is unread, and the viewed text
        // colour at 0.
        EXPECT_EQ(nearest(strongestInk(shown, blank, countArea), { fresh().text, fresh().viewedtext }),
            c.unread ? 0 : 1)
            << c.shown;
    }
}

TEST_F(TilePainterTest, ASlotTextOfTwoCharactersIsBoldAndALongerOneIsNormalAndCutToFour)
{
    // Characters are counted, not bytes: a two-character text stored in three bytes stays bold. In
    // the cut case a two-byte UTF-8 sequence counts as one character, and the fourth character
    // kept is a space that leaves no ink.
    const struct
    {
        const char* text;
        const char* shown;
        bool bold;
    } cases[] = {
        { "7", "7", true },
        { "ab", "ab", true },
        { "\xC3\xA9t", "\xC3\xA9t", true },
        { "abc", "abc", false },
        { "icicle", "icic", false },
        { "1\xC2\xB0" "C now", "1\xC2\xB0" "C", false },
    };
    // The extent and amount of a text's ink. Over the tile's gradient a faint edge pixel may
    // blend into the background, so a painted text is matched to the nearer of the two fonts:
    // bold glyphs carry about half as much ink again.
    struct Ink
    {
        int width;
        int pixels;
    };
    auto inkOf = [](const PixelSet& set) { return Ink { inkWidth(set), int(set.size()) }; };
    auto inkAlone = [&](const std::string& text, const Font& font) {
        TestCanvas alone(60, 20, Background);
        TestCanvas nothing(60, 20, Background);
        alone.paint([&](DrawSurface& surface) {
            surface.selectFont(font);
            surface.setTextColor({ 255, 255, 255 });
            surface.drawText(text, 2, 2, 58, 18);
        });
        return inkOf(differences(alone, nothing, { 0, 0, 60, 20 }));
    };
    // A paint matches a font when its ink width is within 1 of that font's width and its pixel
    // count lies strictly nearer to that font's count than to the other font's count.
    auto shows = [&](Ink painted, const std::string& text, bool bold) {
        const Ink wanted = inkAlone(text, bold ? resources.boldFont() : resources.normalFont());
        const Ink other = inkAlone(text, bold ? resources.normalFont() : resources.boldFont());
        return std::abs(painted.width - wanted.width) <= 1
            && std::abs(painted.pixels - wanted.pixels) < std::abs(painted.pixels - other.pixels);
    };
    // In a 52-pixel tile the icon takes the upper slot and the badge takes the lower one.
    const Area iconArea { 1, 5, 25, 27 };
    const Area badgeArea { 1, 27, 25, 50 };
    for (const auto& c : cases) {
        FakeTileContent content;
        // With no status text, only the slots differ between these paints.
        content.loading = content.empty = "";
        content.icon = { TileSlotContent::Kind::Text, nullptr, c.text };
        content.badge = { TileSlotContent::Kind::Text, nullptr, c.text };
        TileAppearance noSlots = tall();
        noSlots.iconHidden = true;
        noSlots.badgeHidden = true;
        TileAppearance iconOnly = tall();
        iconOnly.badgeHidden = true;
        TestCanvas blank = paint(content, noSlots, 182, 52);
        TestCanvas iconAlone = paint(content, iconOnly, 182, 52);
        EXPECT_TRUE(shows(inkOf(differences(iconAlone, blank, iconArea)), c.shown, c.bold)) << "icon " << c.text;

        // The badge, and the unread count in its place after a text icon: still bold.
        TestCanvas both = paint(content, tall(), 182, 52);
        // Compared with the icon-only paint, the difference is the badge alone.
        EXPECT_TRUE(shows(inkOf(differences(both, iconAlone, badgeArea)), c.shown, c.bold)) << "badge " << c.text;
        content.badge = {};
        content.addItems(7, "Unread");
        // The unread count takes the badge slot once the badge is cleared, and uncounted hides
        // that slot to isolate the count's ink.
        TestCanvas counted = paint(content, tall(), 182, 52);
        TestCanvas uncounted = paint(content, iconOnly, 182, 52);
        EXPECT_TRUE(shows(inkOf(differences(counted, uncounted, badgeArea)), "7", true)) << "count after " << c.text;
    }
}

TEST_F(TilePainterTest, AMissingIconShowsTheQueryPageWhileJobsWaitAndTheFailedPageAfter)
{
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(QColor(250, 0, 0));
    // A fully opaque red picture, distinct from both stock pages.
    auto picture = std::make_shared<const Image>(red);
    const QImage& query = resources.queryPage()->pixels();
    const QImage& failed = resources.failedPage()->pixels();
    ASSERT_EQ(query.size(), QSize(16, 16));
    ASSERT_EQ(failed.size(), QSize(16, 16));

    using Kind = TileSlotContent::Kind;
    // Waiting jobs turn a failed or absent icon into the query page, and a download always shows
    // it. With no jobs the failed page shows, in both tile heights.
    const struct
    {
        Kind kind;
        int jobs;
        int height;
        const QImage* expected;
    } cases[] = {
        { Kind::Failed, 1, 52, &query },
        { Kind::Failed, 0, 52, &failed },
        { Kind::Absent, 2, 52, &query },
        { Kind::Absent, 0, 52, &failed },
        { Kind::Downloading, 0, 52, &query },
        { Kind::Failed, 0, 26, &failed },
        { Kind::Failed, 1, 26, &query },
    };
    int compared = 0;
    for (const auto& c : cases) {
        FakeTileContent content;
        content.icon.kind = c.kind;
        content.jobs = c.jobs;
        TestCanvas canvas = paint(content, tall(c.height - 9), 182, c.height);
        // Band 5: at (5, 10) in a tall tile, lifted by (5 + 4) / 2 in a one-cell tile.
        const int top = c.height < 39 ? 6 : 10;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Only opaque page pixels are compared, because blended ones depend on the
                // background beneath them.
                if (qAlpha(c.expected->pixel(x, y)) != 255)
                    continue;
                ASSERT_EQ(canvas.at(5 + x, top + y), imagePixel(*c.expected, x, y)) << x << "," << y;
                ++compared;
            }
        }
    }
    // At least 350 compared pixels across the seven cases, so the loops cannot pass by skipping
    // nearly every pixel as transparent.
    EXPECT_GT(compared, 7 * 50);

    FakeTileContent withPicture;
    withPicture.icon = { Kind::Picture, picture, "" };
    withPicture.jobs = 1;
    TestCanvas canvas = paint(withPicture, tall(), 182, 52);
    // The 16-pixel picture covers x 5 to 20 and y 10 to 25. Its corners are red and the column at
    // x 4 is not, and the picture shows even while a job waits.
    EXPECT_EQ(canvas.at(5, 10), (Colour { 250, 0, 0 }));
    EXPECT_EQ(canvas.at(20, 25), (Colour { 250, 0, 0 }));
    EXPECT_NE(canvas.at(4, 10), (Colour { 250, 0, 0 }));
}

TEST_F(TilePainterTest, ATileNoWiderThanItsSlotsHasNoItemArea)
{
    // A 26 by 52 tile holds the two slots stacked, and a 52 by 26 tile holds them side by side;
    // either leaves no room for items, while a width of 60 leaves room at both heights.
    const struct
    {
        int width;
        int height;
        bool itemArea;
    } cases[] = { { 26, 52, false }, { 52, 26, false }, { 60, 52, true }, { 60, 26, true } };
    for (const auto& c : cases) {
        // The same count, different items: only an item area tells them apart.
        FakeTileContent one;
        one.addItems(1, "Headline");
        FakeTileContent other;
        other.addItems(1, "Other words");
        const TileAppearance appearance = tall(c.height - 9);
        TestCanvas a = paint(one, appearance, c.width, c.height);
        TestCanvas b = paint(other, appearance, c.width, c.height);
        // Different titles with an equal count change the paint only when items are drawn.
        EXPECT_EQ(!differences(a, b, { 0, 0, c.width, c.height }).empty(), c.itemArea)
            << c.width << " by " << c.height;
    }
}

TEST_F(TilePainterTest, TheFrameFadesChannelByChannelTowardsTheFocusColours)
{
    // The shadow runs from (50, 42, 96) to (255, 168, 0) as the hover counter goes from 0 to
    // zoomDelay 24, with each channel truncated. At 6, red is 50 + 205 * 6 / 24 = 101.25, drawn as
    // 101, and green is 42 + 126 / 4 = 73.5, drawn as 73. Counters below 0 or above 24 hold at the
    // end colours.
    const struct
    {
        int counter;
        Colour shadow;
        Colour highlight;
    } cases[] = {
        { 0, { 50, 42, 96 }, { 184, 176, 236 } },
        { -3, { 50, 42, 96 }, { 184, 176, 236 } },
        { 6, { 101, 73, 72 }, { 201, 192, 196 } },
        { 12, { 152, 105, 48 }, { 219, 208, 156 } },
        { 24, { 255, 168, 0 }, { 255, 240, 77 } },
        { 40, { 255, 168, 0 }, { 255, 240, 77 } },
    };
    for (const auto& c : cases) {
        FakeTileContent content;
        TileAppearance appearance = tall();
        appearance.hoverCounter = c.counter;
        appearance.zoomDelay = 24;
        TestCanvas canvas = paint(content, appearance, 182, 52);
        // The shadow is on the right column and bottom row, and the highlight is on the left
        // column and top row.
        EXPECT_EQ(canvas.at(181, 20), c.shadow) << c.counter;
        EXPECT_EQ(canvas.at(90, 51), c.shadow) << c.counter;
        EXPECT_EQ(canvas.at(0, 20), c.highlight) << c.counter;
        EXPECT_EQ(canvas.at(90, 0), c.highlight) << c.counter;
        // The grip: one shadow line and two highlight lines in the bottom right corner.
        EXPECT_EQ(canvas.at(180, 47), c.shadow) << c.counter;
        EXPECT_EQ(canvas.at(180, 48), c.highlight) << c.counter;
        EXPECT_EQ(canvas.at(180, 50), c.highlight) << c.counter;
    }
}

TEST_F(TilePainterTest, HoveredPressedVisitedAndBoldItemsTakeTheirColoursAndFont)
{
    const int line = resources.normalFont().height();
    for (bool pressed : { false, true }) {
        FakeTileContent content;
        content.items = {
            { "HHHHHH", {} },
            { "HHHHHH", {} },
            { "HHHHHH", { .visited = true } },
            { "HHHHHH", { .bold = true } },
        };
        // The view is the tile height less 9, as tall expects.
        TileAppearance appearance = tall(69);
        appearance.hoveredItem = 1;
        // Any nonzero press time turns the hovered item's colour from focustext to pressedtext.
        appearance.pressTime = pressed ? 1234 : 0;
        TestCanvas canvas = paint(content, appearance, 182, 78);

        // Each row is one normal-font line tall, starting at y 7 and to the right of the slots at
        // x 26.
        auto row = [&](int index) { return Area { 26, 7 + index * line, 180, 7 + (index + 1) * line }; };
        TestCanvas empty = paint(nothing, appearance, 182, 78);
        // Index into: text, focustext, pressedtext, viewedtext.
        const int expected[] = { 0, pressed ? 2 : 1, 3, 0 };
        for (int index = 0; index < 4; ++index) {
            const Colour ink = strongestInk(canvas, empty, row(index));
            EXPECT_EQ(
                nearest(ink, { fresh().text, fresh().focustext, fresh().pressedtext, fresh().viewedtext }),
                expected[index])
                << "item " << index << " ink " << ink << (pressed ? " pressed" : "");
        }
        // All rows hold the same six letters, so the wider ink of row 3 shows the bold font.
        EXPECT_GT(inkWidth(differences(canvas, empty, row(3))), inkWidth(differences(canvas, empty, row(0))));
    }
}

TEST_F(TilePainterTest, TheActivityStripShowsItsFrameAtTheTopRight)
{
    // Waiting shows grey, Running green and RunningLong orange. An idle tile shows the grey strip
    // only while a load is requested; otherwise the band stays visible.
    const struct
    {
        TileActivity activity;
        bool requested;
        const Image* strip;
    } cases[] = {
        { TileActivity::Waiting, false, resources.greyStrip() },
        { TileActivity::Running, false, resources.greenStrip() },
        { TileActivity::RunningLong, true, resources.orangeStrip() },
        { TileActivity::Idle, true, resources.greyStrip() },
        { TileActivity::Idle, false, nullptr },
    };
    for (const auto& c : cases) {
        for (int frame : { 0, 3, 13 }) {
            FakeTileContent content;
            content.currentActivity = c.activity;
            content.requested = c.requested;
            TileAppearance appearance = tall();
            appearance.activityFrame = frame;
            TestCanvas canvas = paint(content, appearance, 182, 52);
            const QImage& band = skins.current().grabTile(SkinSet::Fresh)->pixels();
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 8; ++x) {
                    // The strip sits in tile columns 172 to 179 and rows 1 to 4, and each frame is
                    // an 8-pixel-wide slice of the strip image starting at x 8 * frame.
                    const int tileX = 172 + x;
                    if (!c.strip) {
                        // Without a strip the band shows through; band row y lands on tile row 1 +
                        // y because the band starts at row 1.
                        EXPECT_EQ(canvas.at(tileX, 1 + y), imagePixel(band, (tileX - 1) % 20, y));
                        continue;
                    }
                    const QImage& strip = c.strip->pixels();
                    if (qAlpha(strip.pixel(8 * frame + x, y)) == 255) {
                        EXPECT_EQ(canvas.at(tileX, 1 + y), imagePixel(strip, 8 * frame + x, y))
                            << "frame " << frame << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST_F(TilePainterTest, AtPixelRatioTwoOnePixelLinesAreTwoDevicePixelsWideAndSharp)
{
    FakeTileContent content;
    content.addItems(3, "Headline");
    TestCanvas canvas = paint(content, tall(), 182, 52, 2);
    const Colour shadow = fresh().shadow;
    const Colour highlight = fresh().highlight;
    // Logical columns 181 and 0 become device columns 362 and 363, and 0 and 1. Their inner
    // neighbours must differ, so the lines are not smeared.
    for (int y : { 40, 41, 60, 61 }) {
        EXPECT_EQ(canvas.at(363, y), shadow);
        EXPECT_EQ(canvas.at(362, y), shadow);
        EXPECT_NE(canvas.at(361, y), shadow);
        EXPECT_EQ(canvas.at(0, y), highlight);
        EXPECT_EQ(canvas.at(1, y), highlight);
        EXPECT_NE(canvas.at(2, y), highlight);
    }
    // The top frame rows are 0 and 1, and the bottom rows are 102 and 103, which is logical 51;
    // row 101 lies inside the frame.
    for (int x : { 100, 101, 200 }) {
        EXPECT_EQ(canvas.at(x, 0), highlight);
        EXPECT_EQ(canvas.at(x, 1), highlight);
        EXPECT_EQ(canvas.at(x, 102), shadow);
        EXPECT_EQ(canvas.at(x, 103), shadow);
        EXPECT_NE(canvas.at(x, 101), shadow);
    }
    // The band comes from the sharper picture, pixel for pixel.
    const QImage& band = skins.current().grabTile(SkinSet::Fresh)->doublePixels();
    // The double-resolution band is 40 by 10 and starts at device (2, 2), which is logical (1, 1).
    ASSERT_EQ(band.size(), QSize(40, 10));
    for (int y = 2; y < 12; ++y) {
        for (int x = 60; x < 100; ++x)
            EXPECT_EQ(canvas.at(x, y), imagePixel(band, (x - 2) % 40, y - 2));
    }
}

TEST_F(TilePainterTest, TitlesInAnyScriptDrawTheirOwnGlyphs)
{
    // Paints one titled item against one with an empty title and keeps the difference in the first
    // row, so the set is the title's own ink.
    auto inkOf = [&](std::string_view title) {
        FakeTileContent content;
        content.items = { { std::string(title), {} } };
        FakeTileContent none;
        none.items = { { "", {} } };
        return differences(paint(content, tall(), 182, 52), paint(none, tall(), 182, 52), { 26, 7, 180, 25 });
    };
    // Two different ideographs differ, and neither is the box of a missing glyph.
    const PixelSet news = inkOf("\xE6\x96\xB0\xE9\x97\xBB"); // U+65B0 U+95FB
    const PixelSet title = inkOf("\xE6\xA0\x87\xE9\xA2\x98"); // U+6807 U+9898
    const PixelSet missing = inkOf("\xEE\x80\x80\xEE\x80\x81"); // two private-use characters
    EXPECT_FALSE(news.empty());
    EXPECT_FALSE(title.empty());
    // Equal sets would mean that both titles drew the same glyphs.
    EXPECT_NE(news, title);
    EXPECT_NE(news, missing);
    EXPECT_NE(title, missing);

    // Bytes that are not UTF-8 are Latin-1 characters, one by one.
    const PixelSet latin1 = inkOf("caf\xE9 \xFC"
                                  "ber");
    EXPECT_EQ(latin1,
        inkOf("caf\xC3\xA9 \xC3\xBC"
              "ber"));
    EXPECT_NE(latin1, inkOf("cafe uber"));
}

TEST_F(TilePainterTest, TheListRepeatsBelowItsEndWhenItOverflowsTheView)
{
    const int line = resources.normalFont().height();
    const struct
    {
        int viewHeight;
        int height;
        bool repeats;
    } cases[] = { { 43, 52, true }, { 120, 129, false } };
    // Five lines overflow the 43-pixel view, so the list wraps and the first item appears again
    // just below the end. The test expects the 120-pixel view not to wrap.
    for (const auto& c : cases) {
        FakeTileContent content;
        content.addItems(1, "First", { .visited = true });
        content.addItems(4, "Other");
        TileAppearance appearance = tall(c.viewHeight);
        // The last item's bottom ends up 5 pixels into the view.
        appearance.scrollY = 5 - 5 * line;
        TestCanvas canvas = paint(content, appearance, 182, c.height);
        FakeTileContent unread;
        unread.addItems(5, "Other");
        // The same list with every item titled Other and unread, so only a repeated first item
        // makes a difference.
        TestCanvas others = paint(unread, appearance, 182, c.height);
        // One line starting 5 pixels below the view's top at y 7, where the wrapped first item
        // would be.
        const Area below { 26, 7 + 5, 180, 7 + 5 + line };
        const PixelSet first = differences(canvas, others, below);
        EXPECT_EQ(!first.empty(), c.repeats) << c.viewHeight;
        if (c.repeats) {
            // The repeated item keeps its read state and is drawn in viewedtext.
            EXPECT_EQ(nearest(strongestInk(canvas, paint(nothing, appearance, 182, c.height), below),
                          { fresh().text, fresh().viewedtext }),
                1);
        }
    }
}

TEST_F(TilePainterTest, WithoutAShownItemTheLoadingOrTheEmptyTextShows)
{
    // The loading text shows while jobs wait or a load is requested, and the empty text shows
    // otherwise. Items that are all hidden count as no shown item.
    const struct
    {
        int jobs;
        bool requested;
        bool allHidden;
        bool loadingShown;
    } cases[] = {
        { 1, false, false, true },
        { 0, true, false, true },
        { 0, false, false, false },
        { 0, false, true, false },
        { 2, false, true, true },
    };
    const Area itemArea { 26, 7, 180, 50 };
    for (const auto& c : cases) {
        auto make = [&](std::string loading, std::string empty) {
            FakeTileContent content;
            content.jobs = c.jobs;
            content.requested = c.requested;
            content.loading = std::move(loading);
            content.empty = std::move(empty);
            if (c.allHidden)
                content.addItems(3, "Hidden", { .hidden = true });
            return paint(content, tall(), 182, 52);
        };
        TestCanvas blank = make("", "");
        // In each case exactly one of the two texts leaves ink.
        EXPECT_EQ(differences(make("Wait", ""), blank, itemArea).empty(), !c.loadingShown) << c.jobs;
        EXPECT_EQ(differences(make("", "None"), blank, itemArea).empty(), c.loadingShown) << c.jobs;
    }
}

TEST_F(TilePainterTest, ItemsAreReadUnderTheItemLock)
{
    FakeTileContent content;
    content.addItems(6, "Locked");
    // The fake records each item read that is made without the lock held.
    content.checkLocking = true;
    paint(content, tall(), 182, 52);
    EXPECT_EQ(content.unlockedReads, 0);
}

TEST_F(TilePainterTest, TheItemAreaStartsRightOfTheShownSlots)
{
    // A 26-pixel tile places the slots side by side, so two shown slots push the items to 52 and
    // one shown slot to 26. A 52-pixel tile stacks the slots in one 26-pixel column. With both
    // slots hidden the items start at 6.
    const struct
    {
        int height;
        bool iconHidden;
        bool badgeHidden;
        int left;
    } cases[] = {
        { 26, false, false, 52 },
        { 26, true, false, 26 },
        { 26, false, true, 26 },
        { 26, true, true, 6 },
        { 52, false, false, 26 },
        { 52, true, false, 26 },
        { 52, true, true, 6 },
    };
    for (const auto& c : cases) {
        TileAppearance appearance;
        appearance.iconHidden = c.iconHidden;
        appearance.badgeHidden = c.badgeHidden;
        EXPECT_EQ(TilePainter::itemsLeft(c.height, appearance), c.left);
    }
}

TEST_F(TilePainterTest, AKeptBackgroundShowsExactlyWhatDrawingItAfreshWould)
{
    // Drawn in place: the gradient with the band repeated over it from (1, 1).
    auto drawnAfresh = [&](bool alerting, int width, int height, double ratio) {
        TestCanvas canvas(width, height, Background, ratio);
        canvas.paint([&](DrawSurface& surface) {
            const Skin& skin = skins.current();
            const SkinColours& colours = skin.colours(SkinSet::Fresh);
            const Image* band = alerting ? skin.brightGrabTile() : skin.grabTile(SkinSet::Fresh);
            // A gradient across the whole tile, then the band tiled from (1, 1) for one band
            // height, clipped to the tile.
            surface.gradient(colours.basetop, colours.basebottom, 0, 0, width, height);
            surface.clipTo(0, 0, width, height);
            band->drawTiled(surface, 1, 1, width, band->size().height);
            surface.clearClip();
        });
        return canvas;
    };
    struct Step
    {
        const char* change;
        std::function<void()> apply;
        int width;
    };
    // Each step changes something a kept background depends on: nothing, the alert level that
    // drives the bright band, the hue, or the width, and then back to the first width.
    const Step steps[] = {
        { "first paint", [] {}, 182 },
        { "the same again", [] {}, 182 },
        { "another glow level", [&] { skins.setAlertLevel(9); }, 182 },
        { "another hue", [&] { skins.applyHue(200); }, 182 },
        { "another size", [] {}, 130 },
        { "the first size again", [] {}, 182 },
    };
    for (double ratio : { 1.0, 2.0 }) {
        // Reset at each ratio, so both ratios run the same sequence of changes.
        skins.resetHue();
        skins.setAlertLevel(3);
        for (const Step& step : steps) {
            step.apply();
            for (bool alerting : { false, true }) {
                FakeTileContent content;
                content.alerting = alerting;
                content.empty = "";
                TestCanvas kept = paint(content, tall(), step.width, 52, ratio);
                TestCanvas fresh = drawnAfresh(alerting, step.width, 52, ratio);
                // Right of the slots, inside the frame, left of the grip: background only.
                const Area area { int(60 * ratio), int(1 * ratio), int((step.width - 12) * ratio),
                    int(46 * ratio) };
                // The area runs from x 60, past both slots, to 12 short of the right edge, and
                // over rows 1 to 45, all scaled to device pixels.
                EXPECT_TRUE(differences(kept, fresh, area).empty())
                    << step.change << (alerting ? ", alerting" : "") << " at ratio " << ratio;
            }
        }
    }
}

TEST_F(TilePainterTest, ALineKeptBetweenPaintsShowsWhatDrawingItAfreshWould)
{
    FakeTileContent content;
    const char* titles[] = { "Harbour opens", "R&D budget \xE2\x80\x94 rises", "\xE6\x96\xB0\xE9\x97\xBB",
        "Rain later", "caf\xE9 news", "Seventh", "Eighth headline", "Ninth" };
    for (const char* title : titles)
        content.items.push_back({ title, {} });
    content.items[1].state.visited = true;
    content.items[3].state.bold = true;
    // One cache lives across every step and both ratios, so a stale line left from an earlier step
    // would show as a difference.
    TextLineCache lines;
    struct Step
    {
        const char* change;
        std::function<void(TileAppearance&)> apply;
    };
    const Step steps[] = {
        { "first paint", [](TileAppearance&) {} },
        { "the same again", [](TileAppearance&) {} },
        { "scrolled a pixel", [](TileAppearance& a) { a.scrollY = -1; } },
        { "scrolled an item", [](TileAppearance& a) { a.scrollY = -14; } },
        { "hovered", [](TileAppearance& a) { a.hoveredItem = 2; } },
        { "pressed",
            [](TileAppearance& a) {
                a.hoveredItem = 2;
                a.pressTime = 5;
            } },
        { "a title changed", [&](TileAppearance&) { content.items[2].title = "Another title"; } },
        { "read and bold changed",
            [&](TileAppearance&) {
                content.items[0].state.visited = true;
                content.items[2].state.bold = true;
            } },
        { "wrapped round", [](TileAppearance& a) { a.scrollY = -100; } },
        { "scrolled sideways", [](TileAppearance& a) { a.scrollX = -9; } },
    };
    for (double ratio : { 1.0, 2.0 }) {
        for (const Step& step : steps) {
            TileAppearance appearance = tall();
            step.apply(appearance);
            // Without a cache each line is drawn directly; with the cache, lines may be reused
            // from earlier paints.
            content.lines = nullptr;
            const TestCanvas plain = paint(content, appearance, 182, 52, ratio);
            content.lines = &lines;
            const TestCanvas kept = paint(content, appearance, 182, 52, ratio);
            const Area whole { 0, 0, int(182 * ratio), int(52 * ratio) };
            EXPECT_TRUE(differences(kept, plain, whole).empty()) << step.change << " at ratio " << ratio;
            // About the lines that show, never the whole list.
            EXPECT_LE(lines.size(), 5u) << step.change;
            EXPECT_GE(lines.size(), 3u) << step.change;
        }
    }
}

TEST_F(TilePainterTest, AFrameRepaintedInPartShowsWhatAWholePaintOfTheSameStateShows)
{
    // A window shows the new paint only inside the area it asked for; the rest stays as the
    // previous frame left it.
    struct Case
    {
        const char* step;
        int height;
        std::function<void(TileAppearance&)> before;
        std::function<void(TileAppearance&)> after;
        Area area; // logical pixels
    };
    // Each case changes one thing inside its area: the list scroll in a tall or a compact tile, or
    // the activity strip's frame at the top right.
    const Case cases[] = {
        { "a pixel down the list", 52, [](TileAppearance& a) { a.scrollY = -3; },
            [](TileAppearance& a) { a.scrollY = -4; }, { 26, 7, 180, 50 } },
        { "across an item's edge", 52, [](TileAppearance& a) { a.scrollY = -13; },
            [](TileAppearance& a) { a.scrollY = -14; }, { 26, 7, 180, 50 } },
        { "round to the first item", 52, [](TileAppearance& a) { a.scrollY = -139; },
            [](TileAppearance& a) { a.scrollY = 0; }, { 26, 7, 180, 50 } },
        { "a compact tile", 26,
            [](TileAppearance& a) {
                a.viewHeight = 17;
                a.scrollY = -5;
            },
            [](TileAppearance& a) {
                a.viewHeight = 17;
                a.scrollY = -6;
            },
            { 52, 7, 180, 24 } },
        { "the activity strip's next frame", 52, [](TileAppearance& a) { a.activityFrame = 3; },
            [](TileAppearance& a) { a.activityFrame = 4; }, { 156, 0, 182, 13 } },
    };
    FakeTileContent content;
    for (int i = 0; i < 10; ++i)
        content.items.push_back({ "Headline " + std::to_string(i) + " of the harbour board", {} });
    content.items[2].state.visited = true;
    content.items[4].state.bold = true;
    content.currentActivity = TileActivity::Running;
    for (double ratio : { 1.0, 2.0 }) {
        for (const Case& c : cases) {
            // A fresh cache for each case, filled by the paint of the previous frame.
            TextLineCache lines;
            content.lines = &lines;
            TileAppearance before = tall(), after = tall();
            c.before(before);
            c.after(after);
            const TestCanvas previous = paint(content, before, 182, c.height, ratio);
            const size_t keptLines = lines.size();
            // Painted over a copy of the previous frame and limited to the asked area, as a window
            // would.
            TestCanvas partial = previous;
            partial.paint([&](DrawSurface& surface) {
                surface.setPaintArea(c.area.left, c.area.top, c.area.right, c.area.bottom);
                painter.paint(surface, 0, 0, 182, c.height, content, after);
            });
            TestCanvas shown = previous;
            shown.paint([&](DrawSurface& surface) {
                const QRectF logical(
                    c.area.left, c.area.top, c.area.right - c.area.left, c.area.bottom - c.area.top);
                const QRectF device(logical.topLeft() * ratio, logical.size() * ratio);
                // Source mode copies the partial paint's pixels instead of blending them over the
                // previous frame.
                surface.painter().setCompositionMode(QPainter::CompositionMode_Source);
                // The area is given in logical pixels, so the source rectangle in the device image
                // is scaled by the ratio.
                surface.painter().drawImage(logical, partial.image(), device);
            });
            content.lines = nullptr;
            const TestCanvas whole = paint(content, after, 182, c.height, ratio);
            const Area everything { 0, 0, int(182 * ratio), int(c.height * ratio) };
            EXPECT_TRUE(differences(shown, whole, everything).empty()) << c.step << " at ratio " << ratio;
            // The frame differs where the area is: the case moves something.
            EXPECT_FALSE(differences(previous, whole, everything).empty()) << c.step << " at ratio " << ratio;
            // Only the activity strip case starts at row 0, beside the item rows, and that paint
            // must leave the number of cached lines unchanged.
            if (c.area.top == 0) {
                EXPECT_EQ(lines.size(), keptLines)
                    << c.step << ": a paint beside the items keeps their lines";
            }
        }
    }
}

TEST_F(TilePainterTest, APaintOfTheItemsAloneTellsWhetherAnyItemIsUnreadWithoutCountingThem)
{
    // The last case puts its only unread item after 30 read ones, so a paint of the items alone
    // must still look through the whole list.
    const struct
    {
        const char* list;
        int unread;
        int visited;
        int unreadLast;
    } cases[] = {
        { "all unread", 30, 0, 0 },
        { "only the last unread", 0, 30, 1 },
        { "all read", 0, 30, 0 },
    };
    for (const auto& c : cases) {
        FakeTileContent content;
        content.addItems(c.unread, "Unread");
        content.addItems(c.visited, "Read", { .visited = true });
        content.addItems(c.unreadLast, "Last");
        const bool anyUnread = c.unread + c.unreadLast > 0;
        TilePaintResult whole;
        paint(content, tall(), 182, 52, 1, &whole);
        EXPECT_EQ(whole.unreadCount, c.unread + c.unreadLast) << c.list;
        EXPECT_EQ(whole.hasUnread, anyUnread) << c.list;

        TilePaintResult itemsAlone;
        TestCanvas canvas(182, 52, Background);
        canvas.paint([&](DrawSurface& surface) {
            // Only the item area is repainted, so the badge is not drawn.
            surface.setPaintArea(26, 7, 180, 50);
            itemsAlone = painter.paint(surface, 0, 0, 182, 52, content, tall());
        });
        EXPECT_EQ(itemsAlone.hasUnread, anyUnread) << c.list;
        // -1 marks a count that was not taken; with nothing unread the result is 0.
        EXPECT_EQ(itemsAlone.unreadCount, anyUnread ? -1 : 0) << c.list;
    }
}
