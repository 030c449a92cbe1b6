/*
 * Tests Image: loading encoded pictures, failing loads that leave the image unchanged, the
 * live-instance count, resizing, copying with flags, a black border, and drawing whole, in part or
 * tiled. It also covers hue rotation and lightness scaling, a DrawSurface that locks the image
 * against changes and other threads, an error listener for draws that fail, and double-resolution
 * variants from artwork or loadDoublePicture. Pictures are drawn onto a TestCanvas filled with a
 * known background and checked pixel by pixel. File fixtures are read from the gfx folder under
 * NIMBREL_TEST_DATA.
 */
#include "gfx/Image.h"

#include "gfx/Brush.h"
#include "gfx/DrawSurface.h"
#include "gfx/ImageErrorListener.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "TestCanvas.h"
#include "support/TestFiles.h"

namespace {

constexpr Colour White { 255, 255, 255 };
constexpr Colour Black { 0, 0, 0 };
constexpr Colour Red { 255, 0, 0 };
constexpr Colour Green { 0, 255, 0 };
constexpr Colour Blue { 0, 0, 255 };
constexpr Colour Yellow { 255, 255, 0 };
constexpr Colour Cyan { 0, 255, 255 };

// An empty read is reported with the file name at once, but the empty bytes are still returned to
// the caller.
std::string fixture(const std::string& name)
{
    std::string bytes = readFile(std::string(NIMBREL_TEST_DATA) + "/gfx/" + name);
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// A picture of the colours row by row, with alpha.
Image pictureOf(std::initializer_list<std::initializer_list<QRgb>> rows)
{
    // The width comes from the first row, so every row should give the same number of pixels.
    // Colours are 0xAARRGGBB in a non-premultiplied format.
    const int height = int(rows.size());
    const int width = int(rows.begin()->size());
    QImage picture(width, height, QImage::Format_ARGB32);
    int y = 0;
    for (auto row : rows) {
        int x = 0;
        for (QRgb pixel : row)
            picture.setPixel(x++, y, pixel);
        ++y;
    }
    return Image(picture);
}

// qUnpremultiply turns a premultiplied pixel back into straight colour. Half-transparent pixels
// then compare as their plain colour, and opaque pixels come through unchanged.
Colour colourAt(const Image& image, int x, int y)
{
    QRgb pixel = qUnpremultiply(image.pixels().pixel(x, y));
    return { uint8_t(qRed(pixel)), uint8_t(qGreen(pixel)), uint8_t(qBlue(pixel)) };
}

// Per-channel tolerance for JPEG loss and blending round-off.
bool near(Colour a, Colour b, int tolerance)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance
        && std::abs(a.blue - b.blue) <= tolerance;
}

// Records the address of each image whose copy failed, in order.
class RecordingErrorListener final : public ImageErrorListener
{
public:
    void onImageCopyFailed(const Image& image) override { failed.push_back(&image); }
    std::vector<const Image*> failed;
};

} // namespace

// The 4 by 2 GIF drawn at (1, 1) on cyan. Transparent pixels let cyan through, and the canvas
// corners outside the picture stay cyan.
TEST(ImageLoading, ATransparentGifShowsTheBackgroundAndKeepsItsYellow)
{
    Image image;
    ASSERT_TRUE(image.loadPicture(fixture("transparent.gif")));
    EXPECT_EQ(image.size(), (Size { 4, 2 }));
    EXPECT_TRUE(image.isTransparent());
    TestCanvas canvas(6, 4, Cyan);
    canvas.paint([&](DrawSurface& surface) { image.draw(surface, 1, 1); });
    // Row one: transparent, yellow, red, blue; row two: yellow, transparent, blue, red.
    const Colour expected[2][4] = { { Cyan, Yellow, Red, Blue }, { Yellow, Cyan, Blue, Red } };
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(canvas.at(x + 1, y + 1), expected[y][x]) << x << "," << y;
    }
    EXPECT_EQ(canvas.at(0, 0), Cyan);
    EXPECT_EQ(canvas.at(5, 3), Cyan);
}

// Every one of the 16 by 8 pixels covers the green background. Colours are checked within 12 for
// JPEG loss.
TEST(ImageLoading, AJpegIsOpaque)
{
    Image image;
    ASSERT_TRUE(image.loadPicture(fixture("picture.jpg")));
    EXPECT_EQ(image.size(), (Size { 16, 8 }));
    EXPECT_FALSE(image.isTransparent());
    TestCanvas canvas(16, 8, Green);
    canvas.paint([&](DrawSurface& surface) { image.draw(surface, 0, 0); });
    EXPECT_TRUE(near(canvas.at(3, 4), Red, 12)) << canvas.at(3, 4);
    EXPECT_TRUE(near(canvas.at(12, 4), Blue, 12)) << canvas.at(12, 4);
    EXPECT_TRUE(canvas.pixelsOtherThan(Green).size() == 16 * 8);
}

// The middle pixel blends with white to about (127, 127, 255), within 2 for rounding.
TEST(ImageLoading, APngBlendsByItsOwnAlpha)
{
    Image image;
    ASSERT_TRUE(image.loadPicture(fixture("alpha.png")));
    EXPECT_TRUE(image.isTransparent());
    TestCanvas canvas(3, 1, White);
    canvas.paint([&](DrawSurface& surface) { image.draw(surface, 0, 0); });
    EXPECT_EQ(canvas.at(0, 0), Red);
    EXPECT_TRUE(near(canvas.at(1, 0), Colour { 127, 127, 255 }, 2)) << canvas.at(1, 0);
    EXPECT_EQ(canvas.at(2, 0), White);
}

// Empty bytes, a fake header and a file cut to 20 bytes all return false. The earlier 4 by 2
// picture and its yellow stay.
TEST(ImageLoading, NoBytesOrNoPictureLeaveTheImageAsItWas)
{
    Image image;
    ASSERT_TRUE(image.loadPicture(fixture("transparent.gif")));
    EXPECT_FALSE(image.loadPicture(""));
    EXPECT_FALSE(image.loadPicture("GIF89a but not really a picture"));
    EXPECT_FALSE(image.loadPicture(fixture("transparent.gif").substr(0, 20)));
    EXPECT_EQ(image.size(), (Size { 4, 2 }));
    EXPECT_EQ(colourAt(image, 1, 0), Yellow);
}

// Default, sized and copied images all count, and the count falls back once they end. copy()
// returns an owning pointer, so that copy ends with the scope too.
TEST(Image, CountsTheLiveImages)
{
    const int before = Image::liveCount();
    {
        Image one;
        auto two = one.copy();
        Image three(2, 2);
        EXPECT_EQ(Image::liveCount(), before + 3);
    }
    EXPECT_EQ(Image::liveCount(), before);
}

// A zero or negative dimension gives an empty image.
TEST(Image, NewPixelsAreOpaqueBlack)
{
    Image image(3, 2);
    EXPECT_EQ(image.size(), (Size { 3, 2 }));
    EXPECT_FALSE(image.isTransparent());
    EXPECT_EQ(colourAt(image, 2, 1), Black);
    EXPECT_EQ(qAlpha(image.pixels().pixel(2, 1)), 255);
    EXPECT_TRUE(Image(0, 5).isEmpty());
    EXPECT_TRUE(Image(-1, -1).isEmpty());
}

// An unchanged cacheKey shows a same-size resize leaves the pixel data alone. KeepTopLeft pads
// with opaque black and crops when smaller. Stretch from 2 by 2 to 4 by 4 turns each pixel into a
// 2 by 2 block, so (2, 1) comes from (1, 0) and is green. A negative width empties the image.
TEST(ImageResize, KeepsOrStretchesTheOldPixels)
{
    auto make = [] { return pictureOf({ { 0xFFFF0000, 0xFF00FF00 }, { 0xFF0000FF, 0xFFFFFFFF } }); };

    Image same = make();
    const qint64 key = same.pixels().cacheKey();
    same.resize(2, 2, ResizeContent::Stretch);
    EXPECT_EQ(same.pixels().cacheKey(), key); // untouched

    Image kept = make();
    kept.resize(3, 3, ResizeContent::KeepTopLeft);
    EXPECT_EQ(kept.size(), (Size { 3, 3 }));
    EXPECT_EQ(colourAt(kept, 0, 0), Red);
    EXPECT_EQ(colourAt(kept, 1, 1), White);
    EXPECT_EQ(colourAt(kept, 2, 0), Black);
    EXPECT_EQ(colourAt(kept, 0, 2), Black);

    Image stretched = make();
    stretched.resize(4, 4, ResizeContent::Stretch);
    EXPECT_EQ(colourAt(stretched, 1, 1), Red);
    EXPECT_EQ(colourAt(stretched, 2, 1), Green);
    EXPECT_EQ(colourAt(stretched, 1, 2), Blue);
    EXPECT_EQ(colourAt(stretched, 3, 3), White);

    Image cropped = make();
    cropped.resize(1, 1, ResizeContent::KeepTopLeft);
    EXPECT_EQ(cropped.size(), (Size { 1, 1 }));
    EXPECT_EQ(colourAt(cropped, 0, 0), Red);

    Image gone = make();
    gone.resize(-3, 2, ResizeContent::Stretch);
    EXPECT_TRUE(gone.isEmpty());
}

// The copy keeps the transparent and bordered flags but has its own pixels: rotating its hue
// leaves the original's red. copyFrom takes the source's size in place of 7 by 7.
TEST(Image, CopiesAreIndependentAndKeepTheFlags)
{
    Image image;
    ASSERT_TRUE(image.loadPicture(fixture("transparent.gif")));
    image.setBordered(true);
    auto copy = image.copy();
    EXPECT_TRUE(copy->isTransparent());
    EXPECT_TRUE(copy->isBordered());
    EXPECT_EQ(copy->size(), image.size());
    copy->rotateHue(120);
    EXPECT_EQ(colourAt(image, 2, 0), Red);
    EXPECT_EQ(colourAt(*copy, 2, 0), Green);

    Image target(7, 7);
    EXPECT_TRUE(target.copyFrom(image));
    EXPECT_EQ(target.size(), image.size());
    EXPECT_EQ(colourAt(target, 2, 0), Red);
}

// A one-pixel frame on each side makes a 2 by 1 picture report 4 by 3. Drawn at (1, 1), the frame
// and the two red pixels cover 4 × 3 = 12 canvas pixels.
TEST(Image, ABorderedImageIsFramedInBlack)
{
    Image image = pictureOf({ { 0xFFFF0000, 0xFFFF0000 } });
    image.setBordered(true);
    EXPECT_EQ(image.size(), (Size { 4, 3 }));
    TestCanvas canvas(6, 5, White);
    canvas.paint([&](DrawSurface& surface) { image.draw(surface, 1, 1); });
    for (int x = 1; x < 5; ++x) {
        EXPECT_EQ(canvas.at(x, 1), Black);
        EXPECT_EQ(canvas.at(x, 3), Black);
    }
    EXPECT_EQ(canvas.at(1, 2), Black);
    EXPECT_EQ(canvas.at(4, 2), Black);
    EXPECT_EQ(canvas.at(2, 2), Red);
    EXPECT_EQ(canvas.at(3, 2), Red);
    EXPECT_EQ(canvas.pixelsOtherThan(White).size(), 12u);
}

// As used here, drawPart takes the destination x and y, then the source x and y, then width and
// height. The strip is six pixels wide.
TEST(Image, DrawsAPartWhereThatPartWouldBe)
{
    // Four frames of a 2 by 1 strip, like the activity indicator's.
    Image strip = pictureOf({ { 0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF } });
    TestCanvas canvas(5, 2, White);
    canvas.paint([&](DrawSurface& surface) {
        strip.drawPart(surface, 1, 0, 2, 0, 2, 1);
        // A source x of 5 with width 4 leaves only column 5 in the strip, so one blue pixel lands
        // at (1, 1).
        strip.drawPart(surface, 1, 1, 5, 0, 4, 1); // only one column lies inside
    });
    EXPECT_EQ(canvas.at(1, 0), Green);
    EXPECT_EQ(canvas.at(2, 0), Green);
    EXPECT_EQ(canvas.at(1, 1), Blue);
    EXPECT_EQ(canvas.pixelsOtherThan(White).size(), 3u);
}

// Whole 3 by 2 copies are laid from (1, 1) until the area is covered. For 7 by 3 that takes
// ceil(7/3) = 3 copies across and ceil(3/2) = 2 down, so the right edge is 1 + 9 = 10 and the
// bottom is 1 + 4 = 5. A zero or negative size still draws one copy, ending at 4 by 3.
TEST(Image, DrawTiledCoversTheAreaWithWholeCopiesThatMayOverhang)
{
    Image tile
        = pictureOf({ { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF }, { 0xFF0000FF, 0xFF00FF00, 0xFFFF0000 } });
    struct Case
    {
        int width, height;
        int right, bottom; // of the covered area, from (1, 1)
    };
    const Case cases[] = {
        { 7, 3, 10, 5 }, // three copies across (the last overhangs by two), two down
        { 6, 2, 7, 3 }, // exactly two by one
        { 1, 1, 4, 3 },
        { 0, 9, 4, 3 }, // no width: one copy
        { 9, -1, 4, 3 },
    };
    for (const auto& c : cases) {
        TestCanvas canvas(12, 8, White);
        canvas.paint([&](DrawSurface& surface) { tile.drawTiled(surface, 1, 1, c.width, c.height); });
        std::set<std::pair<int, int>> expected;
        for (int y = 1; y < c.bottom; ++y) {
            for (int x = 1; x < c.right; ++x)
                expected.insert({ x, y });
        }
        EXPECT_EQ(canvas.pixelsOtherThan(White), expected) << c.width << " by " << c.height;
        EXPECT_EQ(canvas.at(1, 1), Red);
        if (c.right > 4) {
            EXPECT_EQ(canvas.at(4, 1), Red) << c.width; // the second copy starts over
        }
    }
}

// Rotating by 0 leaves the pixels identical. Rotating by 120 moves red to green, green to blue and
// blue to red. Grey has no hue and stays 128. Alpha of 0x80 and 0 is kept.
TEST(ImageColours, RotateHueKeepsAlphaAndLightness)
{
    auto make = [] {
        return pictureOf({ { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF }, { 0x80FF0000, 0xFF808080, 0x00000000 } });
    };
    Image unchanged = make();
    ASSERT_TRUE(unchanged.rotateHue(0));
    EXPECT_EQ(unchanged.pixels(), make().pixels());

    Image rotated = make();
    ASSERT_TRUE(rotated.rotateHue(120));
    EXPECT_EQ(colourAt(rotated, 0, 0), Green);
    EXPECT_EQ(colourAt(rotated, 1, 0), Blue);
    EXPECT_EQ(colourAt(rotated, 2, 0), Red);
    EXPECT_EQ(colourAt(rotated, 1, 1), (Colour { 128, 128, 128 }));
    EXPECT_EQ(qAlpha(rotated.pixels().pixel(0, 1)), 0x80);
    EXPECT_TRUE(near(colourAt(rotated, 0, 1), Green, 2)) << colourAt(rotated, 0, 1);
    EXPECT_EQ(qAlpha(rotated.pixels().pixel(2, 1)), 0);

    Image twice = make();
    twice.rotateHue(240);
    // 240 + 240 = 480, which wraps to 120, so red becomes green.
    twice.rotateHue(240); // 480 in all, brought back into the circle
    EXPECT_EQ(colourAt(twice, 0, 0), Green);
}

// The third pixel is samples[2] at alpha 0x80, written as a product. Each expectation scales the
// sample's HSL lightness and caps it at 1.
TEST(ImageColours, ScaleLightnessAtTheAlertGlowsLevels)
{
    const Colour samples[] = { { 94, 80, 176 }, { 184, 176, 236 }, { 50, 42, 96 }, { 230, 230, 230 } };
    for (int percent : { 80, 110, 140 }) {
        Image image = pictureOf({ { 0xFF5E50B0, 0xFFB8B0EC, 0x8032 * 0x10000u + 0x2A60, 0xFFE6E6E6 } });
        ASSERT_TRUE(image.scaleLightness(percent));
        for (int x = 0; x < 4; ++x) {
            HslColour hsl = toHsl(samples[x]);
            hsl.lightness = std::min(1.0, hsl.lightness * percent / 100);
            // Half-transparent pixels lose a little to premultiplication.
            EXPECT_TRUE(near(colourAt(image, x, 0), toRgb(hsl), x == 2 ? 2 : 0))
                << percent << "% of " << samples[x] << " is " << colourAt(image, x, 0);
        }
        EXPECT_EQ(qAlpha(image.pixels().pixel(2, 0)), 0x80);
    }
    Image light = pictureOf({ { 0xFFE6E6E6 } });
    light.scaleLightness(140);
    // 230/255 ≈ 0.90; times 1.4 gives about 1.26, which is capped at 1, so the pixel becomes
    // white.
    EXPECT_EQ(colourAt(light, 0, 0), White); // lightness stops at 1
}

// A second acquire returns the same surface. While it is held, rotateHue, scaleLightness and
// loadPicture return false and resize is ignored. After two acquires, three releases leave the
// image free. The drawn red square lands on (1, 1) and (2, 2), and the rest stays black.
TEST(ImageSurface, DrawsIntoThePixelsAndRefusesChangesMeanwhile)
{
    Image image(4, 4);
    DrawSurface& surface = image.acquireSurface();
    EXPECT_EQ(&image.acquireSurface(), &surface);
    Brush red(Red);
    surface.selectBrush(&red);
    surface.rectangle(1, 1, 3, 3);
    EXPECT_FALSE(image.rotateHue(120));
    EXPECT_FALSE(image.scaleLightness(50));
    EXPECT_FALSE(image.loadPicture(fixture("transparent.gif")));
    image.resize(9, 9, ResizeContent::Stretch);
    EXPECT_EQ(image.size(), (Size { 4, 4 }));
    image.releaseSurface();
    image.releaseSurface();
    image.releaseSurface(); // one too many does no harm
    EXPECT_EQ(colourAt(image, 1, 1), Red);
    EXPECT_EQ(colourAt(image, 0, 0), Black);
    EXPECT_TRUE(image.rotateHue(120));
    EXPECT_EQ(colourAt(image, 2, 2), Green);
}

// An empty image's surface is not active, and drawing through it leaves the image empty.
TEST(ImageSurface, AnEmptyImagesSurfaceDrawsNothing)
{
    Image image;
    DrawSurface& surface = image.acquireSurface();
    EXPECT_FALSE(surface.isActive());
    surface.gradient(Red, Blue, 0, 0, 4, 4);
    image.releaseSurface();
    EXPECT_TRUE(image.isEmpty());
}

// A QPainter that was never begun makes each draw fail. Tiling a 2 by 2 image over 10 by 10 still
// adds only one report, so there are two in all. A draw on an active canvas adds none.
TEST(Image, TellsItsListenerWhenACopyCannotBeDrawn)
{
    Image image(2, 2);
    RecordingErrorListener listener;
    image.setErrorListener(&listener);
    QPainter idle;
    DrawSurface surface(idle);
    image.draw(surface, 0, 0);
    image.drawTiled(surface, 0, 0, 10, 10);
    ASSERT_EQ(listener.failed.size(), 2u);
    EXPECT_EQ(listener.failed[0], &image);

    TestCanvas canvas(2, 2, White);
    canvas.paint([&](DrawSurface& active) { image.draw(active, 0, 0); });
    EXPECT_EQ(listener.failed.size(), 2u);
}

// At ratio 2, logical (1, 1) is device (2, 2), and the 4 by 4 device pixels come from the @2x
// file. At ratio 1 the 2 by 2 pixels are drawn.
TEST(ImageArtwork, DrawsTheDoubleResolutionPixelsAtPixelRatioTwo)
{
    auto image = Image::fromArtwork("checker");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size { 2, 2 }));
    EXPECT_TRUE(image->hasDoubleResolution());

    TestCanvas sharp(3, 3, White, 2);
    sharp.paint([&](DrawSurface& surface) { image->draw(surface, 1, 1); });
    // checker@2x.png: each 2 by 2 block has its colour on the diagonal and black beside it.
    const Colour rows[4][4] = { { Red, Black, Green, Black }, { Black, Red, Black, Green },
        { Blue, Black, White, Black }, { Black, Blue, Black, White } };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(sharp.at(2 + x, 2 + y), rows[y][x]) << x << "," << y;
    }

    TestCanvas single(3, 3, White);
    single.paint([&](DrawSurface& surface) { image->draw(surface, 1, 1); });
    EXPECT_EQ(single.at(1, 1), Red);
    EXPECT_EQ(single.at(2, 1), Green);
    EXPECT_EQ(single.at(1, 2), Blue);
    EXPECT_EQ(single.at(2, 2), White);

    // The variant follows colour changes and drawing into the image drops it.
    image->rotateHue(120);
    TestCanvas rotated(3, 3, White, 2);
    rotated.paint([&](DrawSurface& surface) { image->draw(surface, 0, 0); });
    EXPECT_EQ(rotated.at(0, 0), Green);
    EXPECT_EQ(rotated.at(1, 0), Black);
    image->acquireSurface();
    image->releaseSurface();
    EXPECT_FALSE(image->hasDoubleResolution());
}

// Neither artwork keeps a variant. At ratio 2 each 1x pixel fills a whole 2 by 2 device block with
// one colour, with no smoothing. An unknown name gives null.
TEST(ImageArtwork, WithoutAFittingVariantThe1xPixelsAreDoubledSharply)
{
    for (const char* name : { "lonely", "misfit" }) {
        auto image = Image::fromArtwork(name);
        ASSERT_TRUE(image) << name;
        EXPECT_FALSE(image->hasDoubleResolution()) << name;
        TestCanvas canvas(2, 1, White, 2);
        canvas.paint([&](DrawSurface& surface) { image->draw(surface, 0, 0); });
        const Colour left = canvas.at(0, 0);
        EXPECT_EQ(canvas.at(1, 0), left);
        EXPECT_EQ(canvas.at(0, 1), left);
        EXPECT_EQ(canvas.at(1, 1), left);
    }
    EXPECT_FALSE(Image::fromArtwork("no-such-artwork"));
}

// The variant is resized to twice the new size: 4 by 4 gives 8 by 8, and 5 by 4 gives 10 by 8.
TEST(ImageArtwork, ResizingKeepsTheVariantInStep)
{
    auto image = Image::fromArtwork("checker");
    ASSERT_TRUE(image);
    image->resize(4, 4, ResizeContent::Stretch);
    EXPECT_EQ(image->doublePixels().size(), QSize(8, 8));
    image->resize(5, 4, ResizeContent::KeepTopLeft);
    EXPECT_EQ(image->doublePixels().size(), QSize(10, 8));
}

// The held surface blocks rotateHue on the other thread. After 50 ms it has still not finished,
// and it completes only after release, turning the pixel green.
TEST(ImageSurface, HoldsTheImageAgainstOtherThreadsUntilReleased)
{
    Image image = pictureOf({ { 0xFFFF0000 } });
    image.acquireSurface();
    std::atomic<bool> rotated { false };
    std::thread other([&] {
        image.rotateHue(120);
        rotated = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(rotated);
    image.releaseSurface();
    other.join();
    EXPECT_TRUE(rotated);
    EXPECT_EQ(colourAt(image, 0, 0), Green);
}

namespace {

// Like encodedImage but with alpha, and PNG only.
std::string pngOf(int width, int height, QRgb colour)
{
    QImage pixels(width, height, QImage::Format_ARGB32);
    pixels.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixels.save(&buffer, "PNG");
    return bytes.toStdString();
}

} // namespace

// The sharper picture is taken only at exactly twice the 20 by 5 size, that is 40 by 10. One
// taller row, the same size or three times the size are all refused.
TEST(ImageLoading, ASharperPictureIsTakenOnlyAtExactlyTwiceTheSize)
{
    const struct
    {
        int width;
        int height;
        bool taken;
    } cases[] = { { 40, 10, true }, { 40, 11, false }, { 20, 5, false }, { 60, 15, false } };
    for (const auto& c : cases) {
        Image image;
        ASSERT_TRUE(image.loadPicture(pngOf(20, 5, qRgb(10, 20, 30))));
        EXPECT_EQ(image.loadDoublePicture(pngOf(c.width, c.height, qRgb(200, 20, 30))), c.taken);
        EXPECT_EQ(image.hasDoubleResolution(), c.taken);
        if (c.taken) {
            EXPECT_EQ(QColor(image.doublePixels().pixel(3, 3)), QColor(200, 20, 30));
        }
    }
    // An empty image refuses any variant. So do bytes that decode to nothing, and no variant is
    // left behind.
    Image empty;
    EXPECT_FALSE(empty.loadDoublePicture(pngOf(2, 2, qRgb(1, 1, 1))));
    Image image(20, 5);
    EXPECT_FALSE(image.loadDoublePicture("not a picture"));
    EXPECT_FALSE(image.hasDoubleResolution());
}
