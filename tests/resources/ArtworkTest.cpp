/*
 * Checks the pictures compiled into the program's Qt resources under :/nimbrel/images. Each listed
 * picture must load at its size and, as "@2x", at exactly twice that size, and must not be fully
 * transparent. Further tests cover animation strips, tray frames, grab tiles, the program icon and
 * cursors. picture builds the resource path, isBlank tells whether every pixel has zero alpha, and
 * frame cuts one frame out of a horizontal strip. Parameterised suites run one test for each entry
 * of the Pictures table and for each strip, with names made by testName.
 */
#include <QFile>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>

namespace {

// A missing resource gives a null QImage, which the tests detect with isNull or through its size.
QImage picture(const std::string& name)
{
    return QImage(QString::fromStdString(":/nimbrel/images/" + name + ".png"));
}

// An image with no pixels also counts as blank, because neither loop runs.
bool isBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Frame `index` of a strip of frames `frameWidth` pixels wide.
QImage frame(const QImage& strip, int frameWidth, int index)
{
    // For frameWidth 16 and index 3, this copies columns 48 to 63 over the full height.
    return strip.copy(index * frameWidth, 0, frameWidth, strip.height());
}

struct PictureSize
{
    const char* name;
    int width;
    int height;
};

std::ostream& operator<<(std::ostream& out, const PictureSize& size)
{
    return out << size.name << " " << size.width << "x" << size.height;
}

// Each entry gives the size at scale 1; the @2x file must be exactly double in both directions.
const PictureSize Pictures[] = {
    { "titlebar-help", 5, 7 },
    { "titlebar-minimize", 5, 7 },
    { "titlebar-exit", 5, 7 },
    { "titlebar-stripe", 6, 6 },
    { "wordmark", 37, 11 },
    { "sidebar-logo", 9, 9 },
    { "sidebar-refresh", 192, 16 },
    { "sidebar-offline", 17, 8 },
    { "sidebar-online", 17, 8 },
    { "cursor-item", 32, 32 },
    { "cursor-move", 32, 32 },
    { "cursor-left-edge", 32, 32 },
    { "cursor-edge", 32, 32 },
    { "cursor-scroll", 32, 32 },
    { "cursor-hand", 32, 32 },
    { "tile-stopwatch", 16, 16 },
    { "tile-query-page", 16, 16 },
    { "tile-failed-page", 16, 16 },
    { "activity-grey", 112, 4 },
    { "activity-green", 112, 4 },
    { "activity-orange", 112, 4 },
    { "grabtile-fresh", 20, 5 },
    { "grabtile-stale", 20, 5 },
    { "tray-0", 16, 16 },
    { "tray-1", 16, 16 },
    { "tray-2", 16, 16 },
    { "tray-3", 16, 16 },
    { "tray-4", 16, 16 },
    { "tray-5", 16, 16 },
    { "tray-6", 16, 16 },
    { "tray-7", 16, 16 },
    { "tray-8", 16, 16 },
    { "tray-9", 16, 16 },
    { "tray-10", 16, 16 },
    { "tray-11", 16, 16 },
};

// The fixture is empty; it only gives the parameterised test its parameter type.
class EmbeddedPicture : public testing::TestWithParam<PictureSize>
{
};

TEST_P(EmbeddedPicture, LoadsAtItsSizeAndAtTwiceItsSize)
{
    const PictureSize& expected = GetParam();
    QImage normal = picture(expected.name);
    QImage doubled = picture(std::string(expected.name) + "@2x");
    ASSERT_FALSE(normal.isNull());
    ASSERT_FALSE(doubled.isNull());
    EXPECT_EQ(normal.size(), QSize(expected.width, expected.height));
    EXPECT_EQ(doubled.size(), QSize(2 * expected.width, 2 * expected.height));
    // Only the normal-size image is required to have an alpha channel.
    EXPECT_TRUE(normal.hasAlphaChannel());
    EXPECT_FALSE(isBlank(normal));
    EXPECT_FALSE(isBlank(doubled));
}

// Test names may hold letters, digits and underscores only.
std::string testName(const char* name)
{
    // The names in both tables contain only hyphens besides letters and digits, so hyphens are the
    // only character replaced.
    std::string result = name;
    std::replace(result.begin(), result.end(), '-', '_');
    return result;
}

INSTANTIATE_TEST_SUITE_P(Artwork, EmbeddedPicture, testing::ValuesIn(Pictures),
    [](const testing::TestParamInfo<PictureSize>& info) { return testName(info.param.name); });

TEST(ProgramIcon, ComesInEverySizeWithTransparentCorners)
{
    for (int size : { 16, 32, 48, 64, 128, 256 }) {
        SCOPED_TRACE(size);
        QImage icon = picture("nimbrel-" + std::to_string(size));
        ASSERT_EQ(icon.size(), QSize(size, size));
        // The next check reads the right-most column at half height; for size 48 that is pixel
        // (47, 24), which must be fully transparent.
        EXPECT_FALSE(isBlank(icon));
        // The emblem is not a square: the corners between its tiles show what lies behind.
        EXPECT_EQ(qAlpha(icon.pixel(size - 1, size / 2)), 0);
    }
}

TEST(ProgramIcon, AtSixteenPixelsIsTheRestingTrayIcon)
{
    // QImage equality compares the pixels. So the 16-pixel program icon must be identical to tray
    // frame 0, and the 32-pixel icon to that frame's @2x picture.
    EXPECT_EQ(picture("nimbrel-16"), picture("tray-0"));
    EXPECT_EQ(picture("nimbrel-32"), picture("tray-0@2x"));
}

struct Strip
{
    const char* name;
    int frameWidth;
    int frames;
};

std::ostream& operator<<(std::ostream& out, const Strip& strip)
{
    return out << strip.name;
}

class AnimationStrip : public testing::TestWithParam<Strip>
{
};

// Every frame shows something and differs from the one after it, the last from the first, as
// the animations run round and round.
TEST_P(AnimationStrip, EveryFrameDiffersFromTheNext)
{
    const Strip& strip = GetParam();
    // At scale 2, both the strip and each frame are twice as wide; sidebar-refresh@2x must
    // therefore be 16 × 12 × 2 = 384 pixels wide.
    for (int scale : { 1, 2 }) {
        SCOPED_TRACE(scale);
        QImage image = picture(std::string(strip.name) + (scale == 2 ? "@2x" : ""));
        ASSERT_EQ(image.width(), strip.frameWidth * strip.frames * scale);
        for (int index = 0; index < strip.frames; ++index) {
            SCOPED_TRACE(index);
            QImage current = frame(image, strip.frameWidth * scale, index);
            // The modulo wraps the last frame round to the first; with 12 frames, index 11 is
            // compared with index 0.
            QImage next = frame(image, strip.frameWidth * scale, (index + 1) % strip.frames);
            EXPECT_FALSE(isBlank(current));
            EXPECT_NE(current, next);
        }
    }
}

// Frame width times frame count matches the widths in the Pictures table: 16 × 12 = 192 and 8 × 14
// = 112.
INSTANTIATE_TEST_SUITE_P(Artwork, AnimationStrip,
    testing::Values(Strip { "sidebar-refresh", 16, 12 }, Strip { "activity-grey", 8, 14 },
        Strip { "activity-green", 8, 14 }, Strip { "activity-orange", 8, 14 }),
    [](const testing::TestParamInfo<Strip>& info) { return testName(info.param.name); });

TEST(TrayFrames, SparkleFromOneFrameToTheNextAndRestOnTheEmblem)
{
    for (const char* suffix : { "", "@2x" }) {
        SCOPED_TRACE(suffix);
        auto tray = [suffix](int index) { return picture("tray-" + std::to_string(index) + suffix); };
        // The alert animation shows 1, 2, ... 9, then 0 again.
        for (int index = 0; index <= 9; ++index)
            EXPECT_NE(tray(index), tray((index + 1) % 10)) << index;
        // Frame 10 must equal frame 0, while frame 11 must differ from it.
        EXPECT_EQ(tray(10), tray(0));
        EXPECT_NE(tray(11), tray(0));
    }
}

TEST(TrayFrames, TheBusyFrameIsGrey)
{
    // Every pixel that is not fully transparent must have equal red, green and blue values.
    for (const char* name : { "tray-11", "tray-11@2x" }) {
        QImage busy = picture(name);
        ASSERT_FALSE(busy.isNull());
        EXPECT_FALSE(isBlank(busy));
        for (int y = 0; y < busy.height(); ++y) {
            for (int x = 0; x < busy.width(); ++x) {
                QRgb pixel = busy.pixel(x, y);
                if (qAlpha(pixel) == 0)
                    continue;
                ASSERT_EQ(qRed(pixel), qGreen(pixel)) << name << " at " << x << "," << y;
                ASSERT_EQ(qGreen(pixel), qBlue(pixel)) << name << " at " << x << "," << y;
            }
        }
    }
}

// The largest colour step between two neighbouring columns of a row, over all rows.
int columnStep(const QImage& image, int left, int right)
{
    // Only the colour channels are compared; alpha is ignored.
    int step = 0;
    for (int y = 0; y < image.height(); ++y) {
        QRgb a = image.pixel(left, y);
        QRgb b = image.pixel(right, y);
        step = std::max({ step, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
            std::abs(qBlue(a) - qBlue(b)) });
    }
    return step;
}

TEST(GrabTiles, RepeatWithoutASeam)
{
    for (const char* name :
        { "grabtile-fresh", "grabtile-stale", "grabtile-fresh@2x", "grabtile-stale@2x" }) {
        SCOPED_TRACE(name);
        QImage tile = picture(name);
        ASSERT_FALSE(tile.isNull());
        // Where one tile meets the next, the colours step no more than they do inside a tile.
        int inside = 0;
        // inside is the largest step between any two adjacent columns within one tile; a 20-pixel
        // tile has 19 such pairs.
        for (int x = 0; x + 1 < tile.width(); ++x)
            inside = std::max(inside, columnStep(tile, x, x + 1));
        // The seam is the last column followed by the first, as when two tiles are laid side by
        // side.
        EXPECT_LE(columnStep(tile, tile.width() - 1, 0), inside);
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                ASSERT_EQ(qAlpha(tile.pixel(x, y)), 255) << "the band is opaque";
    }
}

TEST(GrabTiles, TheFreshBandIsPurpleAndTheStaleBandGrey)
{
    QImage fresh = picture("grabtile-fresh");
    QImage stale = picture("grabtile-stale");
    ASSERT_FALSE(fresh.isNull());
    ASSERT_FALSE(stale.isNull());
    // Every pixel of the fresh band must have blue above red and red above green; every pixel of
    // the stale band must have equal channels.
    for (int y = 0; y < fresh.height(); ++y) {
        for (int x = 0; x < fresh.width(); ++x) {
            QRgb purple = fresh.pixel(x, y);
            EXPECT_GT(qBlue(purple), qRed(purple));
            EXPECT_GT(qRed(purple), qGreen(purple));
            QRgb grey = stale.pixel(x, y);
            EXPECT_EQ(qRed(grey), qGreen(grey));
            EXPECT_EQ(qGreen(grey), qBlue(grey));
        }
    }
}

// Reads lines of the form "name x y". Lines without exactly three fields are skipped, a later line
// for the same name replaces an earlier one, and a file that cannot be opened gives an empty map.
std::map<std::string, QPoint> readHotSpots()
{
    std::map<std::string, QPoint> hotSpots;
    QFile file(":/nimbrel/images/cursors.txt");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return hotSpots;
    QTextStream lines(&file);
    while (!lines.atEnd()) {
        QStringList fields = lines.readLine().split(' ', Qt::SkipEmptyParts);
        if (fields.size() == 3)
            hotSpots[fields[0].toStdString()] = QPoint(fields[1].toInt(), fields[2].toInt());
    }
    return hotSpots;
}

TEST(Cursors, EveryCursorHasAHotSpotOnItsShapeAtBothSizes)
{
    std::map<std::string, QPoint> hotSpots = readHotSpots();
    // There are six entries, one for each cursor checked below.
    EXPECT_EQ(hotSpots.size(), 6u);
    for (const char* name :
        { "cursor-item", "cursor-move", "cursor-left-edge", "cursor-edge", "cursor-scroll", "cursor-hand" }) {
        SCOPED_TRACE(name);
        auto hotSpot = hotSpots.find(name);
        ASSERT_NE(hotSpot, hotSpots.end());
        QPoint at = hotSpot->second;
        QImage normal = picture(name);
        QImage doubled = picture(std::string(name) + "@2x");
        ASSERT_TRUE(normal.rect().contains(at));
        EXPECT_GT(qAlpha(normal.pixel(at)), 0);
        // The hot spot scaled by two must also land on a visible pixel of the @2x picture.
        EXPECT_GT(qAlpha(doubled.pixel(2 * at)), 0);
        // A hand on a canvas, not a filled square.
        EXPECT_EQ(qAlpha(normal.pixel(0, 31)) + qAlpha(normal.pixel(31, 0)), 0);
    }
}

TEST(Cursors, TheItemCursorPointsWithItsFingertip)
{
    // For a missing name, operator[] inserts (0,0), and the loop below then checks no rows.
    QPoint tip = readHotSpots()["cursor-item"];
    QImage item = picture("cursor-item");
    // Nothing of the hand lies above the hot spot.
    for (int y = 0; y < tip.y(); ++y)
        for (int x = 0; x < item.width(); ++x)
            EXPECT_EQ(qAlpha(item.pixel(x, y)), 0) << x << "," << y;
}

}
