#pragma once

#include <cstdint>

// What a downloaded picture is for; it fixes the box the picture is scaled down to fit.
enum class ImagePurpose : uint8_t {
    Icon = 1,
    Banner = 2,
};

struct ImageBox
{
    int width { 0 };
    int height { 0 };
};

// 16 by 16 for a tile's icon slots, 234 by 60 for a Tesk's banner.
constexpr ImageBox imageBox(ImagePurpose purpose)
{
    return purpose == ImagePurpose::Banner ? ImageBox { 234, 60 } : ImageBox { 16, 16 };
}
