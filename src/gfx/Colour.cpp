/*
 * Converts between 8-bit RGB and hue, lightness and saturation for recolouring. toHsl places the
 * hue by the largest channel. toRgb rebuilds each channel from two bounds, m1 and m2, through
 * channelValue, sampling the hue 120 degrees apart for red and blue.
 */
#include "gfx/Colour.h"

#include <algorithm>

namespace {

// The hue curve rises from m1 to m2 over 0..60, stays at m2 until 180, falls back to m1 by 240 and
// stays there up to 360.
double channelValue(double m1, double m2, double hue)
{
    if (hue < 60)
        return m1 + (m2 - m1) * hue / 60;
    if (hue < 180)
        return m2;
    if (hue < 240)
        return m1 + (m2 - m1) * (240 - hue) / 60;
    return m1;
}

double wrapHue(double hue)
{
    while (hue < 0)
        hue += 360;
    while (hue > 360)
        hue -= 360;
    return hue;
}

uint8_t toChannel(double value)
{
    // Truncated, as the skins' colours have always been; the guard keeps a value a rounding
    // error outside 0..1 in range.
    return static_cast<uint8_t>(std::clamp(value * 255, 0.0, 255.0));
}

} // namespace

HslColour toHsl(Colour colour)
{
    const int red = colour.red;
    const int green = colour.green;
    const int blue = colour.blue;

    // Ties go to red, then green.
    enum { Red, Green, Blue } maxChannel = Red;
    int max = red;
    if (green > max) {
        max = green;
        maxChannel = Green;
    }
    if (blue > max) {
        max = blue;
        maxChannel = Blue;
    }
    const int min = std::min({ red, green, blue });

    HslColour hsl;
    if (max == min) {
        hsl.lightness = min / 255.0;
        return hsl;
    }
    const double d = max - min;
    switch (maxChannel) {
    case Red:
        // Adding 360 keeps a negative difference positive. Pure red (255,0,0) gives 360, which the
        // wrap below turns into 0, with lightness 0.5 and saturation 1.
        hsl.hue = (green - blue) * 60 / d + 360;
        break;
    case Green:
        hsl.hue = (blue - red) * 60 / d + 120;
        break;
    case Blue:
        hsl.hue = (red - green) * 60 / d + 240;
        break;
    }
    if (hsl.hue >= 360)
        hsl.hue -= 360;
    hsl.lightness = (max + min) / 510.0;
    hsl.saturation = hsl.lightness > 0.5 ? d / (510 - max - min) : d / (max + min);
    return hsl;
}

Colour toRgb(const HslColour& hsl)
{
    const double lightness = std::clamp(hsl.lightness, 0.0, 1.0);
    if (hsl.saturation == 0) {
        uint8_t grey = toChannel(lightness);
        return { grey, grey, grey };
    }
    const double saturation = hsl.saturation;
    // For lightness 0.5 and saturation 1, m2 is 1 and m1 is 0, so hue 0 yields red 255 and green
    // and blue 0.
    const double m2
        = lightness > 0.5 ? lightness + saturation - lightness * saturation : lightness * (1 + saturation);
    const double m1 = 2 * lightness - m2;
    return {
        toChannel(channelValue(m1, m2, wrapHue(hsl.hue + 120))),
        toChannel(channelValue(m1, m2, wrapHue(hsl.hue))),
        toChannel(channelValue(m1, m2, wrapHue(hsl.hue - 120))),
    };
}
