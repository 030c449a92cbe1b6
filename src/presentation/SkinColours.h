#pragma once

#include "gfx/Colour.h"

#include <array>
#include <optional>
#include <string_view>

// One colour set of a skin, fresh or stale: the tile's background gradient, its frame and
// the colours of its texts.
struct SkinColours
{
    Colour basetop;
    Colour basebottom;
    Colour highlight;
    Colour shadow;
    Colour focushighlight;
    Colour focusshadow;
    Colour text;
    Colour focustext;
    Colour pressedtext;
    Colour viewedtext;

    constexpr bool operator==(const SkinColours&) const = default;

    // Every colour with its element name in a skin file, for the code that treats them alike.
    struct Field
    {
        std::string_view name;
        Colour SkinColours::*colour;
    };
    static constexpr std::array<Field, 10> fields { {
        { "basetop", &SkinColours::basetop },
        { "basebottom", &SkinColours::basebottom },
        { "highlight", &SkinColours::highlight },
        { "shadow", &SkinColours::shadow },
        { "focushighlight", &SkinColours::focushighlight },
        { "focusshadow", &SkinColours::focusshadow },
        { "text", &SkinColours::text },
        { "focustext", &SkinColours::focustext },
        { "pressedtext", &SkinColours::pressedtext },
        { "viewedtext", &SkinColours::viewedtext },
    } };
};

// A skin file's colour text: red, green and blue in decimal, separated by full stops
// ("81.70.146"). Leading blanks are skipped and the blue number ends at the next blank; each
// number is read like atoi and taken modulo 256. None for an empty number or a missing stop.
std::optional<Colour> parseColourText(std::string_view);
