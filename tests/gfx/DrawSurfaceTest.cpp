/*
 * Tests DrawSurface, a drawing layer over a QPainter, through TestCanvas images at pixel ratios of
 * 1, 2 and 1.5. Expectations are sets of device pixels compared against every non-white pixel, so
 * stray marks fail as well as missing ones. Pens and brushes are selected by pointer, and a new
 * surface starts with neither. Lines leave out their end point, rectangles treat right and bottom
 * as exclusive, clipping replaces rather than intersects, and gradients step the hue once per
 * device row. An inactive painter must be tolerated, and the painter's own state must be back as
 * it was when the surface ends.
 */
#include "gfx/DrawSurface.h"

#include "gfx/Brush.h"
#include "gfx/Pen.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "TestCanvas.h"

using PixelSet = std::set<std::pair<int, int>>;

namespace {

constexpr Colour White { 255, 255, 255 };
constexpr Colour Black { 0, 0, 0 };
constexpr Colour Red { 255, 0, 0 };
constexpr Colour Green { 0, 255, 0 };
constexpr Colour Blue { 0, 0, 255 };
constexpr Colour Yellow { 255, 255, 0 };
constexpr Colour Cyan { 0, 255, 255 };

// The device pixels that cover these logical pixels at the ratio.
PixelSet devicePixels(const PixelSet& logical, int ratio)
{
    // Each logical pixel becomes a ratio-by-ratio square. At ratio 2, (1,2) becomes (2,4), (3,4),
    // (2,5) and (3,5). Only whole ratios are handled.
    PixelSet device;
    for (auto [x, y] : logical) {
        for (int dy = 0; dy < ratio; ++dy) {
            for (int dx = 0; dx < ratio; ++dx)
                device.insert({ x * ratio + dx, y * ratio + dy });
        }
    }
    return device;
}

PixelSet block(int left, int top, int right, int bottom)
{
    // Half-open on the right and bottom, like DrawSurface's rectangles. block(1,1,5,2) is x 1 to 4
    // on row 1.
    PixelSet pixels;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x)
            pixels.insert({ x, y });
    }
    return pixels;
}

} // namespace

TEST(DrawSurfaceLine, CoversItsPixelsUpToButNotIncludingTheEndPoint)
{
    struct Case
    {
        const char* name;
        int x1, y1, x2, y2;
        PixelSet expected;
    };
    const Case cases[] = {
        { "rightwards", 1, 2, 5, 2, { { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 } } },
        { "leftwards", 5, 2, 1, 2, { { 5, 2 }, { 4, 2 }, { 3, 2 }, { 2, 2 } } },
        { "downwards", 3, 0, 3, 3, { { 3, 0 }, { 3, 1 }, { 3, 2 } } },
        { "upwards", 3, 3, 3, 0, { { 3, 3 }, { 3, 2 }, { 3, 1 } } },
        { "a point", 2, 2, 2, 2, {} },
        { "one pixel", 2, 2, 3, 2, { { 2, 2 } } },
        // The tile's resize grip: down and to the left at 45 degrees.
        { "grip", 8, 1, 4, 5, { { 8, 1 }, { 7, 2 }, { 6, 3 }, { 5, 4 } } },
        { "diagonal down right", 0, 0, 3, 3, { { 0, 0 }, { 1, 1 }, { 2, 2 } } },
        { "shallow", 0, 0, 4, 2, { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 2 } } },
        { "steep", 0, 0, 1, 3, { { 0, 0 }, { 0, 1 }, { 1, 2 } } },
        { "partly outside", -2, 1, 2, 1, { { 0, 1 }, { 1, 1 } } },
    };
    for (const auto& c : cases) {
        // Ten by six, so the partly outside line is cut at the left edge and every other case
        // fits.
        TestCanvas canvas(10, 6, White);
        canvas.paint([&](DrawSurface& surface) {
            Pen pen(Blue);
            surface.selectPen(&pen);
            surface.line(c.x1, c.y1, c.x2, c.y2);
        });
        // Comparing the whole set of changed pixels catches an end point drawn by mistake, as well
        // as any stray pixel.
        EXPECT_EQ(canvas.pixelsOtherThan(White), c.expected) << c.name;
        for (auto [x, y] : c.expected)
            EXPECT_EQ(canvas.at(x, y), Blue) << c.name;
    }
}

TEST(DrawSurfaceLine, IsTwoSharpDevicePixelsWideAtPixelRatioTwo)
{
    struct Case
    {
        int x1, y1, x2, y2;
        PixelSet logical;
    };
    // The third case is a 45-degree diagonal. Each step must fill its own 2 by 2 device square
    // without spilling into its neighbours.
    const Case cases[] = {
        { 1, 1, 5, 1, block(1, 1, 5, 2) },
        { 2, 0, 2, 4, block(2, 0, 3, 4) },
        { 6, 0, 2, 4, { { 6, 0 }, { 5, 1 }, { 4, 2 }, { 3, 3 } } },
    };
    for (const auto& c : cases) {
        TestCanvas canvas(8, 5, White, 2);
        canvas.paint([&](DrawSurface& surface) {
            Pen pen(Black);
            surface.selectPen(&pen);
            surface.line(c.x1, c.y1, c.x2, c.y2);
        });
        const PixelSet expected = devicePixels(c.logical, 2);
        EXPECT_EQ(canvas.pixelsOtherThan(White), expected);
        // No smoothing: every touched device pixel is the pen's colour exactly.
        for (auto [x, y] : expected)
            EXPECT_EQ(canvas.at(x, y), Black);
    }
}

TEST(DrawSurfacePen, NoneAndADestroyedPenDrawNothing)
{
    TestCanvas canvas(6, 3, White);
    canvas.paint([](DrawSurface& surface) {
        // Drawn before any pen is selected, so nothing shows.
        surface.line(0, 0, 5, 0);
        {
            Pen pen(Red);
            surface.selectPen(&pen);
            surface.line(0, 1, 5, 1);
        }
        // The selected Pen was destroyed at the closing brace, and this line must draw nothing
        // with it. Only row 1 shows, at x 0 to 4.
        surface.line(0, 2, 5, 2);
    });
    EXPECT_EQ(canvas.pixelsOtherThan(White), block(0, 1, 5, 2));
}

TEST(DrawSurfacePen, OutlivingItsSurfaceIsHarmless)
{
    TestCanvas canvas(4, 4, White);
    Pen pen(Red);
    Brush brush(Blue);
    canvas.paint([&](DrawSurface& surface) {
        surface.selectPen(&pen);
        surface.selectBrush(&brush);
    });
    // The pen and brush outlive the first surface. The second surface must not pick them up.
    canvas.paint([&](DrawSurface& surface) {
        // A new surface starts with neither.
        surface.rectangle(0, 0, 4, 4);
    });
    EXPECT_TRUE(canvas.pixelsOtherThan(White).empty());
}

TEST(DrawSurfaceRectangle, OutlinesWithThePenAndFillsWithTheBrush)
{
    struct Case
    {
        const char* name;
        bool pen, brush;
        PixelSet red, blue;
    };
    // The border ring of rectangle(1,1,6,5): the whole block less its inside, block(2,2,5,4).
    const PixelSet outline = [] {
        PixelSet pixels = block(1, 1, 6, 5);
        for (auto pixel : block(2, 2, 5, 4))
            pixels.erase(pixel);
        return pixels;
    }();
    const Case cases[] = {
        { "pen and brush", true, true, outline, block(2, 2, 5, 4) },
        { "pen only", true, false, outline, {} },
        { "brush only fills the whole rectangle", false, true, {}, block(1, 1, 6, 5) },
        { "neither", false, false, {}, {} },
    };
    for (const auto& c : cases) {
        // At ratio 2 the outline and fill must each scale to whole device squares.
        for (int ratio : { 1, 2 }) {
            TestCanvas canvas(8, 6, White, ratio);
            canvas.paint([&](DrawSurface& surface) {
                Pen pen(Red);
                Brush brush(Blue);
                surface.selectPen(c.pen ? &pen : nullptr);
                surface.selectBrush(c.brush ? &brush : nullptr);
                surface.rectangle(1, 1, 6, 5);
            });
            PixelSet red, blue, other;
            for (auto [x, y] : canvas.pixelsOtherThan(White)) {
                Colour colour = canvas.at(x, y);
                (colour == Red ? red : colour == Blue ? blue : other).insert({ x, y });
            }
            EXPECT_EQ(red, devicePixels(c.red, ratio)) << c.name << " at " << ratio;
            EXPECT_EQ(blue, devicePixels(c.blue, ratio)) << c.name << " at " << ratio;
            // Any other colour would mean blending or smoothing at the edges.
            EXPECT_TRUE(other.empty()) << c.name << " at " << ratio;
        }
    }
}

TEST(DrawSurfaceClip, ReplacesTheClippingAndCanClearIt)
{
    TestCanvas canvas(6, 6, White);
    canvas.paint([](DrawSurface& surface) {
        Brush red(Red);
        surface.selectBrush(&red);
        surface.clipTo(0, 0, 2, 2);
        surface.clipTo(3, 3, 5, 6); // replaces, does not intersect
        surface.rectangle(0, 0, 6, 6);
        Brush blue(Blue);
        surface.selectBrush(&blue);
        surface.clipTo(4, 4, 4, 6); // empty: nothing shows
        surface.rectangle(0, 0, 6, 6);
        // After clearClip the blue rectangle at (0,0) shows, even though it lies outside both
        // earlier clips.
        surface.clearClip();
        surface.rectangle(0, 0, 1, 1);
    });
    PixelSet expected = block(3, 3, 5, 6);
    expected.insert({ 0, 0 });
    EXPECT_EQ(canvas.pixelsOtherThan(White), expected);
    // Blue rather than red at (0,0) shows that the first clip, (0,0,2,2), was replaced before the
    // red rectangle was drawn.
    EXPECT_EQ(canvas.at(0, 0), Blue);
    EXPECT_EQ(canvas.at(3, 3), Red);
}

TEST(DrawSurfacePaintArea, TellsWhichRectanglesTheAreaShows)
{
    QImage image(20, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawSurface surface(painter);
    // Until an area is set the whole surface shows: any rectangle with pixels.
    EXPECT_TRUE(surface.showsAny(-50, -50, -40, -40));
    // A zero-width rectangle has no pixels, so it shows nothing even before an area is set.
    EXPECT_FALSE(surface.showsAny(5, 5, 5, 9));
    // The area covers x 4 to 9 and y 6 to 11, with right and bottom exclusive as in the other
    // rectangles.
    surface.setPaintArea(4, 6, 10, 12);
    struct Case
    {
        int left, top, right, bottom;
        bool shown;
    } cases[] = {
        { 0, 0, 20, 20, true }, // covers it
        { 5, 7, 6, 8, true }, // inside
        { 9, 11, 15, 15, true }, // shares its last pixel
        { 10, 6, 15, 12, false }, // starts at its right edge
        { 0, 0, 4, 20, false }, // ends at its left edge
        { 4, 12, 10, 14, false }, // just below
        { 4, 0, 10, 6, false }, // just above
        { 6, 8, 6, 10, false }, // no pixels
    };
    for (const Case& c : cases)
        EXPECT_EQ(surface.showsAny(c.left, c.top, c.right, c.bottom), c.shown)
            << c.left << "," << c.top << "," << c.right << "," << c.bottom;
}

TEST(DrawSurfaceGradient, InterpolatesTheHueRowByRowWithoutWrapping)
{
    // Red (hue 0) to blue (hue 240) over five rows passes through yellow, green and cyan,
    // not through magenta.
    TestCanvas canvas(6, 7, White);
    // Five rows step the hue by 240/4 = 60: 0, 60, 120, 180 and 240. The first row is the top
    // colour exactly and the last row the bottom colour.
    canvas.paint([](DrawSurface& surface) { surface.gradient(Red, Blue, 1, 1, 5, 6); });
    const Colour rows[] = { Red, Yellow, Green, Cyan, Blue };
    for (int row = 0; row < 5; ++row) {
        for (int x = 1; x < 5; ++x)
            EXPECT_EQ(canvas.at(x, row + 1), rows[row]) << "row " << row;
    }
    EXPECT_EQ(canvas.pixelsOtherThan(White), block(1, 1, 5, 6));
}

TEST(DrawSurfaceGradient, EqualColoursAreOneRectangleWithTheCurrentPen)
{
    TestCanvas plain(5, 5, White);
    // Equal colours fill the area as one plain rectangle of that colour.
    plain.paint([](DrawSurface& surface) { surface.gradient(Green, Green, 0, 0, 4, 3); });
    EXPECT_EQ(plain.pixelsOtherThan(White), block(0, 0, 4, 3));
    EXPECT_EQ(plain.at(3, 2), Green);

    TestCanvas outlined(5, 7, White);
    outlined.paint([](DrawSurface& surface) {
        Pen pen(Black);
        surface.selectPen(&pen);
        // With a pen selected, that rectangle also gets the pen's outline: corners and edges are
        // black and the inside is green.
        surface.gradient(Green, Green, 0, 0, 4, 3);
        // The brush is what it was before: none.
        surface.rectangle(0, 3, 5, 7);
    });
    EXPECT_EQ(outlined.at(0, 0), Black);
    EXPECT_EQ(outlined.at(3, 2), Black);
    EXPECT_EQ(outlined.at(1, 1), Green);
    EXPECT_EQ(outlined.at(0, 5), Black);
    // (2,5) lies inside the second rectangle and stays white. The gradient did not leave its fill
    // brush selected.
    EXPECT_EQ(outlined.at(2, 5), White);
}

TEST(DrawSurfaceGradient, OneRowIsTheTopColourAndNoRowsDrawNothing)
{
    for (int ratio : { 1, 2 }) {
        TestCanvas canvas(4, 4, White, ratio);
        canvas.paint([](DrawSurface& surface) {
            // Only the first call has rows. The others have bottom equal to top, bottom above top,
            // and zero width.
            surface.gradient(Red, Blue, 0, 1, 4, 2);
            surface.gradient(Red, Blue, 0, 3, 4, 3);
            surface.gradient(Red, Blue, 0, 4, 4, 3);
            surface.gradient(Red, Blue, 2, 0, 2, 4);
        });
        EXPECT_EQ(canvas.pixelsOtherThan(White), devicePixels(block(0, 1, 4, 2), ratio));
        // A single row takes the top colour, checked at the first and last device pixels of that
        // row.
        EXPECT_EQ(canvas.at(0, ratio), Red);
        EXPECT_EQ(canvas.at(4 * ratio - 1, 2 * ratio - 1), Red);
    }
}

TEST(DrawSurfaceGradient, ChangesColourOnEveryDeviceRowAtPixelRatioTwo)
{
    // Five logical rows are ten device rows, the first red and the last blue, each one its own
    // step of the hue (0, 240/9, ..., 240).
    TestCanvas canvas(3, 6, White, 2);
    canvas.paint([](DrawSurface& surface) { surface.gradient(Red, Blue, 0, 1, 3, 6); });
    for (int row = 0; row < 10; ++row) {
        // Ten device rows give nine steps of 240/9, so row 0 is exactly red and row 9 exactly
        // blue.
        const Colour expected = toRgb({ 240.0 * row / 9, 0.5, 1 });
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(canvas.at(x, 2 + row), expected) << "device row " << row;
    }
    EXPECT_EQ(canvas.at(0, 2), Red);
    EXPECT_EQ(canvas.at(0, 11), Blue);
    EXPECT_EQ(canvas.pixelsOtherThan(White), block(0, 2, 6, 12));
}

TEST(DrawSurfaceGradient, LeavesNoGapAtAFractionalPixelRatio)
{
    TestCanvas canvas(4, 12, White, 1.5);
    canvas.paint([](DrawSurface& surface) { surface.gradient(Red, Blue, 0, 2, 4, 10); });
    // Logical rows 2..9 are device rows 3..14.
    EXPECT_EQ(canvas.pixelsOtherThan(White), block(0, 3, 6, 15));
    EXPECT_EQ(canvas.at(0, 3), Red);
    EXPECT_EQ(canvas.at(0, 14), Blue);
}

TEST(DrawSurface, AnInactivePainterDrawsNothingAndSaysSo)
{
    // A QPainter with no device is not active.
    QPainter idle;
    DrawSurface surface(idle);
    EXPECT_FALSE(surface.isActive());
    Pen pen(Red);
    surface.selectPen(&pen);
    surface.line(0, 0, 4, 0);
    surface.gradient(Red, Blue, 0, 0, 4, 4);
    // There is no image to inspect; these calls pass as long as nothing fails.
    surface.drawText("text", 0, 0, 40, 20);
}

TEST(DrawSurface, GivesThePainterBackAsItFoundIt)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Antialiasing and a distinctive pen are set before the surface exists, and must be found
    // again after it ends.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QColor(1, 2, 3));
    {
        DrawSurface surface(painter);
        surface.setTextColor(Red);
        surface.drawText("x", 0, 0, 4, 4);
        surface.clipTo(0, 0, 1, 1);
    }
    EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    EXPECT_EQ(painter.pen().color(), QColor(1, 2, 3));
    EXPECT_FALSE(painter.hasClipping());
}
