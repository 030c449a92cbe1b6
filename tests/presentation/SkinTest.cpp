/*
 * Tests Skin on its own: the built-in skin's fixed colours and bands, and copy(), which gives new
 * images but drops the bright band and alert level. It also tests setAlertLevel, which builds a
 * brightened copy of the fresh band whose lightness scale follows the clamped level. Helpers make
 * a one-colour tile and read single pixels back.
 */
#include "presentation/Skin.h"

#include "gfx/Image.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// A grab tile of one colour.
std::unique_ptr<Image> plainTile(Colour colour, int width = 20, int height = 5)
{
    // An opaque ARGB32 tile filled with one colour. The default 20 by 5 matches the built-in band
    // size.
    QImage pixels(width, height, QImage::Format_ARGB32);
    pixels.fill(QColor(colour.red, colour.green, colour.blue));
    return std::make_unique<Image>(pixels);
}

Colour pixelAt(const Image& image, int x, int y)
{
    // Drops alpha so that a pixel compares directly with a Colour.
    const QRgb pixel = image.pixels().pixel(x, y);
    return { uint8_t(qRed(pixel)), uint8_t(qGreen(pixel)), uint8_t(qBlue(pixel)) };
}

} // namespace

TEST(Skin, TheBuiltInSkinIsPurpleWhenFreshAndGreyWhenStaleWithItsOwnBands)
{
    std::unique_ptr<Skin> skin = Skin::builtIn();
    EXPECT_EQ(skin->title(), "Default");
    // The built-in skin has an empty name, unlike skins loaded from a file.
    EXPECT_EQ(skin->name(), "");
    const SkinColours& fresh = skin->colours(SkinSet::Fresh);
    const SkinColours& stale = skin->colours(SkinSet::Stale);
    // These are the built-in skin's fixed colour constants, checked exactly.
    EXPECT_EQ(fresh.basetop.rgb(), 0x7467C4u);
    EXPECT_EQ(fresh.viewedtext.rgb(), 0xACA3E5u);
    EXPECT_EQ(stale.basebottom.rgb(), 0x8E8E8Eu);
    EXPECT_EQ(stale.focusshadow.rgb(), 0xFFA800u);
    for (SkinSet set : { SkinSet::Fresh, SkinSet::Stale }) {
        ASSERT_NE(skin->grabTile(set), nullptr);
        EXPECT_EQ(skin->grabTile(set)->size(), (Size { 20, 5 }));
        EXPECT_TRUE(skin->grabTile(set)->hasDoubleResolution());
        EXPECT_EQ(skin->bandHeight(set), 5);
    }
    // The band is purple: its hue lies near the base colour's.
    const HslColour band = toHsl(pixelAt(*skin->grabTile(SkinSet::Fresh), 10, 2));
    EXPECT_NEAR(band.hue, skin->baseHue(), 30);
    // baseHue is the fresh basetop's hue cut to an int, and the hue setting starts equal to it.
    EXPECT_EQ(skin->baseHue(), int(toHsl(fresh.basetop).hue));
    EXPECT_EQ(skin->hueSetting(), skin->baseHue());
}

TEST(Skin, ACopyOwnsNewImagesAndNoBrightBand)
{
    std::unique_ptr<Skin> skin = Skin::builtIn();
    skin->setName("mine.skin");
    skin->setHueSetting(40);
    // Building the bright band on the original shows that the copy leaves it out.
    skin->setAlertLevel(14);
    ASSERT_NE(skin->brightGrabTile(), nullptr);

    std::unique_ptr<Skin> copy = skin->copy();
    EXPECT_EQ(copy->name(), "mine.skin");
    EXPECT_EQ(copy->title(), "Default");
    EXPECT_EQ(copy->hueSetting(), 40);
    EXPECT_EQ(copy->baseHue(), skin->baseHue());
    EXPECT_EQ(copy->colours(SkinSet::Stale), skin->colours(SkinSet::Stale));
    // The copy has neither the bright band nor the alert level, which reads back as 0.
    EXPECT_EQ(copy->brightGrabTile(), nullptr);
    EXPECT_EQ(copy->alertLevel(), 0);
    ASSERT_NE(copy->grabTile(SkinSet::Fresh), nullptr);
    // A different pointer shows that the copy holds its own image.
    EXPECT_NE(copy->grabTile(SkinSet::Fresh), skin->grabTile(SkinSet::Fresh));

    // Changing the copy's pixels leaves the original's.
    const Colour before = pixelAt(*skin->grabTile(SkinSet::Fresh), 3, 3);
    // Turning the copy's band by 180 degrees must leave the original's pixels as they were.
    copy->grabTile(SkinSet::Fresh)->rotateHue(180);
    EXPECT_EQ(pixelAt(*skin->grabTile(SkinSet::Fresh), 3, 3), before);
    EXPECT_NE(pixelAt(*copy->grabTile(SkinSet::Fresh), 3, 3), before);
}

TEST(Skin, TheAlertGlowScalesTheBandsLightnessFromEightyToOneHundredFortyPercent)
{
    // The cases fit 80 + level × 60/14 percent with the level clamped to 0..14. Level 7 gives 110
    // percent, while 20 and -3 clamp to 14 and 0. At level 14 the expected lightness is 0.588 ×
    // 1.4 ≈ 0.824, capped at 1.
    const Colour base { 100, 100, 200 }; // lightness 0.588
    const struct
    {
        int level;
        double percent;
    } cases[] = { { 0, 80 }, { 7, 110 }, { 14, 140 }, { 20, 140 }, { -3, 80 } };
    for (const auto& c : cases) {
        // A default Skin with only a fresh band set.
        Skin skin;
        skin.setGrabTile(SkinSet::Fresh, plainTile(base));
        skin.setAlertLevel(c.level);
        ASSERT_NE(skin.brightGrabTile(), nullptr);
        const double expected = std::min(1.0, toHsl(base).lightness * c.percent / 100);
        // The tolerance of 1.5/255 allows for 8-bit rounding of each channel.
        EXPECT_NEAR(toHsl(pixelAt(*skin.brightGrabTile(), 7, 2)).lightness, expected, 1.5 / 255)
            << "level " << c.level;
        // The fresh band itself stays.
        EXPECT_EQ(pixelAt(*skin.grabTile(SkinSet::Fresh), 7, 2), base);
        // alertLevel() reads back the clamped value, not the one passed in.
        EXPECT_EQ(skin.alertLevel(), std::clamp(c.level, 0, 14));
    }
}

TEST(Skin, WithoutAFreshBandTheGlowDoesNothing)
{
    Skin skin;
    skin.setGrabTile(SkinSet::Stale, plainTile({ 1, 2, 3 }));
    // Without a fresh band no bright band is built, and the level stays at 0.
    skin.setAlertLevel(9);
    EXPECT_EQ(skin.brightGrabTile(), nullptr);
    EXPECT_EQ(skin.alertLevel(), 0);
    // bandHeight gives 5 for both sets even though neither has a band of that set's own.
    EXPECT_EQ(skin.bandHeight(SkinSet::Fresh), 5);
    EXPECT_EQ(skin.bandHeight(SkinSet::Stale), 5);
}
