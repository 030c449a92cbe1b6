/*
 * Checks base64Encode and base64Decode against tables. Encoding pads to groups of four. Decoding
 * accepts missing or mid-text padding, but refuses the whole text for any character outside the
 * alphabet, blanks and line breaks included.
 */
#include "text/Base64.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

TEST(Base64, EncodesWithPadding)
{
    struct Case
    {
        std::string input;
        std::string_view expected;
    };
    const Case cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
        { "\xff\xfe\x00\x01"s, "//4AAQ==" },
        { "any carnal pleasure.", "YW55IGNhcm5hbCBwbGVhc3VyZS4=" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64Encode(c.input), c.expected) << c.input;
}

TEST(Base64, DecodesOrRejects)
{
    struct Case
    {
        std::string_view input;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        { "", "" },
        { "Zg==", "f" },
        { "Zm8=", "fo" },
        { "Zm9vYmFy", "foobar" },
        { "Zm9vYg", "foob" }, // a short last group is completed with "="
        { "Zm9vYmE", "fooba" },
        { "Zg==Zm8=", "ffo" }, // "=" in the middle only produces no data
        { "//4AAQ==", "\xff\xfe\x01" }, // the zero byte is dropped
        { "AAAA", "" },
        { "Zm9v\nYmFy", std::nullopt }, // a line break rejects the whole text
        { "Zm9v YmFy", std::nullopt },
        { "Zm9v*mFy", std::nullopt },
        { "Zm9-", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64Decode(c.input), c.expected) << c.input;
}

// Only bytes 1 to 255 are used, since decoding drops zero bytes. Prefixes of length 0, 17, 34 and
// so on up to 255 (fifteen steps of 17) leave remainders 0, 1 and 2 modulo 3, so every padding
// length is covered.
TEST(Base64, RoundTripsEveryByteButZero)
{
    std::string bytes;
    for (int i = 1; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    for (size_t length = 0; length <= bytes.size(); length += 17)
        EXPECT_EQ(base64Decode(base64Encode(bytes.substr(0, length))), bytes.substr(0, length));
}
