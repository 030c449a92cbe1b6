#include "presentation/SkinColours.h"

#include <cstdint>

namespace {

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// A decimal integer from the start of the text (an optional sign, then digits; anything else
// ends it), in its low eight bits. Long runs of digits keep only what the low bits need.
uint8_t lowByteOf(std::string_view number)
{
    size_t at = 0;
    bool negative = false;
    if (at < number.size() && (number[at] == '+' || number[at] == '-')) {
        negative = number[at] == '-';
        ++at;
    }
    unsigned value = 0;
    for (; at < number.size() && number[at] >= '0' && number[at] <= '9'; ++at)
        value = (value * 10 + unsigned(number[at] - '0')) & 0xFFFF;
    if (negative)
        value = 0u - value;
    return static_cast<uint8_t>(value & 0xFF);
}

} // namespace

std::optional<Colour> parseColourText(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    text.remove_prefix(start);

    const size_t firstStop = text.find('.');
    if (firstStop == std::string_view::npos || firstStop == 0)
        return std::nullopt;
    const size_t secondStop = text.find('.', firstStop + 1);
    if (secondStop == std::string_view::npos || secondStop == firstStop + 1)
        return std::nullopt;
    size_t end = secondStop + 1;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    if (end == secondStop + 1)
        return std::nullopt;

    return Colour { lowByteOf(text.substr(0, firstStop)),
        lowByteOf(text.substr(firstStop + 1, secondStop - firstStop - 1)),
        lowByteOf(text.substr(secondStop + 1, end - secondStop - 1)) };
}
