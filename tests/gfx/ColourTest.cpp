/*
 * Tests toHsl and toRgb, which convert between 8-bit Colour and HslColour (hue in degrees,
 * lightness and saturation from 0 to 1), and Colour's packing into a 0xRRGGBB integer. toRgb wraps
 * any hue into one turn, clamps lightness and truncates each channel. A round trip may therefore
 * come back one step low per channel, but never higher.
 */
#include "gfx/Colour.h"

#include <gtest/gtest.h>

#include "TestCanvas.h"

TEST(ColourToHsl, FollowsTheDoubleHexconeFormulas)
{
    struct Case
    {
        Colour rgb;
        double hue, lightness, saturation;
    };
    // Lightness is (max+min)/510. Saturation is (max-min)/(max+min) at or below one half, and
    // (max-min)/(510-max-min) above it. Take 200,100,150: lightness is 300/510, above one half, so
    // saturation is 100/210. Red's hue formula gives 60*(100-150)/100 = -30, brought up to 330.
    const Case cases[] = {
        { { 255, 0, 0 }, 0, 0.5, 1 },
        { { 0, 255, 0 }, 120, 0.5, 1 },
        { { 0, 0, 255 }, 240, 0.5, 1 },
        { { 255, 255, 0 }, 60, 0.5, 1 }, // red and green tie: red's formula, 420 brought below 360
        { { 0, 255, 255 }, 180, 0.5, 1 }, // green and blue tie: green's
        { { 255, 0, 255 }, 300, 0.5, 1 }, // red and blue tie: red's
        { { 255, 255, 255 }, 0, 1, 0 },
        { { 0, 0, 0 }, 0, 0, 0 },
        { { 128, 128, 128 }, 0, 128 / 255.0, 0 },
        { { 255, 128, 128 }, 0, 383 / 510.0, 1 }, // lightness above one half
        { { 116, 103, 196 }, 240 + 13 * 60 / 93.0, 299 / 510.0, 93 / 211.0 }, // the default skin's basetop
        { { 50, 42, 96 }, 240 + 8 * 60 / 54.0, 138 / 510.0, 54 / 138.0 },
        { { 200, 100, 150 }, 360 - 50 * 60 / 100.0, 300 / 510.0, 100 / 210.0 },
        { { 10, 200, 20 }, 120 + 10 * 60 / 190.0, 210 / 510.0, 190 / 210.0 },
    };
    for (const auto& c : cases) {
        HslColour hsl = toHsl(c.rgb);
        // The expected values are the same fractions worked out in double, so a 1e-9 margin only
        // absorbs rounding order.
        EXPECT_NEAR(hsl.hue, c.hue, 1e-9) << c.rgb;
        EXPECT_NEAR(hsl.lightness, c.lightness, 1e-9) << c.rgb;
        EXPECT_NEAR(hsl.saturation, c.saturation, 1e-9) << c.rgb;
    }
}

TEST(ColourToRgb, WrapsTheHueClampsTheLightnessAndTruncates)
{
    struct Case
    {
        HslColour hsl;
        Colour expected;
    };
    // Take 30,0.25,1: the strongest channel is 0.5*255 = 127.5, truncated to 127. Hue 30 puts
    // green halfway, at 63.75, truncated to 63.
    const Case cases[] = {
        { { 0, 0.5, 1 }, { 255, 0, 0 } },
        { { 120, 0.5, 1 }, { 0, 255, 0 } },
        { { 240, 0.5, 1 }, { 0, 0, 255 } },
        { { 60, 0.5, 1 }, { 255, 255, 0 } },
        { { 480, 0.5, 1 }, { 0, 255, 0 } }, // above 360
        { { 360 + 360 + 60, 0.5, 1 }, { 255, 255, 0 } }, // twice around, as a rotated skin hue can be
        { { -120, 0.5, 1 }, { 0, 0, 255 } },
        { { 360, 0.5, 1 }, { 255, 0, 0 } },
        { { 0, 0.5, 0 }, { 127, 127, 127 } }, // 127.5 truncated
        { { 0, 1.5, 0 }, { 255, 255, 255 } },
        { { 0, -0.5, 0 }, { 0, 0, 0 } },
        { { 200, 1.4, 0.8 }, { 255, 255, 255 } }, // lightness clamped to 1
        { { 30, 0.25, 1 }, { 127, 63, 0 } },
        { { 0, 0.75, 1 }, { 255, 127, 127 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toRgb(c.hsl), c.expected) << c.hsl.hue << " " << c.hsl.lightness << " " << c.hsl.saturation;
    }
}

TEST(ColourConversion, PureColoursAndGreysComeBackUnchanged)
{
    const Colour pure[]
        = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 0 }, { 0, 255, 255 }, { 255, 0, 255 } };
    for (Colour colour : pure)
        EXPECT_EQ(toRgb(toHsl(colour)), colour) << colour;
    for (int level = 0; level < 256; ++level) {
        const Colour grey { uint8_t(level), uint8_t(level), uint8_t(level) };
        // Exactly zero, not merely near it, for every grey.
        EXPECT_EQ(toHsl(grey).saturation, 0);
        EXPECT_EQ(toRgb(toHsl(grey)), grey);
    }
}

TEST(ColourConversion, RoundTripOverTheColourCubeLosesAtMostOneStepToTruncation)
{
    int changed = 0;
    // Steps of 15 from 0 reach 255 exactly, giving 18 levels per channel and 5832 colours that
    // include both ends of each channel.
    for (int red = 0; red < 256; red += 15) {
        for (int green = 0; green < 256; green += 15) {
            for (int blue = 0; blue < 256; blue += 15) {
                const Colour colour { uint8_t(red), uint8_t(green), uint8_t(blue) };
                const HslColour hsl = toHsl(colour);
                ASSERT_GE(hsl.hue, 0) << colour;
                ASSERT_LT(hsl.hue, 360) << colour;
                const Colour back = toRgb(hsl);
                for (auto [in, out] : { std::pair { colour.red, back.red },
                         std::pair { colour.green, back.green }, std::pair { colour.blue, back.blue } }) {
                    // Truncation only lowers a channel, so out may equal in or be one below it,
                    // never above.
                    EXPECT_TRUE(out == in || out + 1 == in) << colour << " came back as " << back;
                }
                changed += back == colour ? 0 : 1;
            }
        }
    }
    // Truncation shows, as it always has in the skins' colours; it must not be everywhere.
    EXPECT_GT(changed, 0);
    // Not every colour sampled may change, so the count stays below the 5832 colours tried.
    EXPECT_LT(changed, 18 * 18 * 18);
}

TEST(Colour, PacksAsRgb)
{
    // Red is in the high byte and blue in the low byte.
    EXPECT_EQ((Colour { 0x12, 0x34, 0x56 }).rgb(), 0x123456u);
    EXPECT_EQ(Colour::fromRgb(0xABCDEF), (Colour { 0xAB, 0xCD, 0xEF }));
}
