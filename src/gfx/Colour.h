#pragma once

#include <cstdint>

// A 24-bit RGB colour.
struct Colour
{
    uint8_t red { 0 };
    uint8_t green { 0 };
    uint8_t blue { 0 };

    constexpr bool operator==(const Colour&) const = default;

    // 0xRRGGBB.
    constexpr uint32_t rgb() const { return uint32_t(red) << 16 | uint32_t(green) << 8 | blue; }
    static constexpr Colour fromRgb(uint32_t rgb)
    {
        return { uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb) };
    }
};

// Hue in degrees, lightness and saturation from 0 to 1. Converted from RGB, the hue lies in
// 0 <= hue < 360; skins and gradients may move it outside before converting back.
struct HslColour
{
    double hue { 0 };
    double lightness { 0 };
    double saturation { 0 };
};

// The skins' and gradients' conversions. Ties between equal channels go to red, then green;
// a grey has hue and saturation 0.
HslColour toHsl(Colour);
// The double-hexcone conversion: the hue is brought into 0..360, the lightness clamped to
// 0..1, and each channel's 0..1 value times 255 truncated.
Colour toRgb(const HslColour&);
