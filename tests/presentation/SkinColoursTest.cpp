/*
 * Feeds parseColourText a table of texts and compares the colour it parses with the expected one,
 * or with no colour.
 */
#include "presentation/SkinColours.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

struct ColourCase
{
    std::string_view text;
    std::optional<Colour> expected;
};

constexpr Colour rgb(uint8_t red, uint8_t green, uint8_t blue)
{
    return { red, green, blue };
}

} // namespace

TEST(SkinColourText, ParsesAsSkinFilesWriteIt)
{
    // Leading whitespace and text after the third number are ignored. Each number wraps modulo 256
    // (300 gives 44, -1 gives 255), and a signed or non-numeric part still yields a number. An
    // empty part, a space after a dot or fewer than three parts gives no colour.
    const ColourCase cases[] = {
        { "81.70.146", rgb(81, 70, 146) },
        { "  81.70.146", rgb(81, 70, 146) },
        { "\t\r\n81.70.146", rgb(81, 70, 146) },
        { "81.70.146 and more", rgb(81, 70, 146) },
        { "81.70.146\n", rgb(81, 70, 146) },
        { "300.70.146", rgb(44, 70, 146) },
        { "256.512.255", rgb(0, 0, 255) },
        { "-1.+2.3", rgb(255, 2, 3) },
        { "12px.7x.9z", rgb(12, 7, 9) },
        { "a.b.c", rgb(0, 0, 0) },
        { "81..146", std::nullopt },
        { "81.70.", std::nullopt },
        { "81.70. 146", std::nullopt },
        { ".70.146", std::nullopt },
        { "81.70", std::nullopt },
        { "81", std::nullopt },
        { "", std::nullopt },
        { "   ", std::nullopt },
    };
    for (const ColourCase& c : cases) {
        std::optional<Colour> parsed = parseColourText(c.text);
        // This is an ASSERT, so the dereference of expected below runs only when both sides hold a
        // value.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << '"' << c.text << '"';
        if (parsed) {
            EXPECT_EQ(parsed->rgb(), c.expected->rgb()) << '"' << c.text << '"';
        }
    }
}
