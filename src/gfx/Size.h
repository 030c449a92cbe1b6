#pragma once

// A width and height in device-independent pixels.
struct Size
{
    int width { 0 };
    int height { 0 };

    constexpr bool operator==(const Size&) const = default;
};
