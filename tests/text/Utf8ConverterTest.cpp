/*
 * Checks Utf8Converter::toUtf8 against a table of encodings, each row run as its own named
 * parameterized test, and adds a zero-copy check, encoding lookup and one long input. toUtf8 takes
 * the bytes, an encoding name and a caller-owned storage string, and returns a string_view. That
 * view may point into storage or, for valid UTF-8, into the input itself. Undecodable input comes
 * out as U+FFFD, and an unknown encoding name reads the bytes as UTF-8.
 */
#include "text/Utf8Converter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ConversionCase
{
    const char* name;
    const char* encoding;
    std::string bytes;
    std::string utf8;
};

// Lets gtest print the row's name in failure messages instead of a byte dump of the struct.
void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds a string of an exact length, so the embedded NUL bytes in the UTF-16 rows are kept; a
// plain const char* would end at the first NUL.
std::string bytes(const char* text, size_t size)
{
    return std::string(text, size);
}

class Utf8ConverterTable : public testing::TestWithParam<ConversionCase>
{
};

TEST_P(Utf8ConverterTable, ConvertsToUtf8)
{
    const ConversionCase& c = GetParam();
    std::string storage;
    // The view is copied into a std::string while storage, which it may point into, is still
    // alive.
    EXPECT_EQ(std::string(Utf8Converter::toUtf8(c.bytes, c.encoding, storage)), c.utf8);
}

// U+FFFD in UTF-8.
#define REPLACED "\xEF\xBF\xBD"

// The rows cover bytes with no mapping, invalid or cut-short lead bytes, a lone UTF-16 surrogate
// that still advances by one unit, and an odd trailing UTF-16 byte. They also cover malformed
// UTF-8: the overlong and surrogate rows get one replacement per byte, while a truncated sequence
// gets only one.
const ConversionCase conversionCases[] = {
    { "Windows1252QuotesAndEuro", "WINDOWS-1252",
        "Caf\xE9 \x93quoted\x94 \x80"
        "5",
        "Café “quoted” €5" },
    { "Windows1252UndefinedByte", "WINDOWS-1252", "a\x81z", "a" REPLACED "z" },
    { "Koi8R", "KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет" },
    { "EucKr", "EUC-KR", "\xC7\xD1\xB1\xB9\xBE\xEE", "한국어" },
    { "ShiftJis", "SHIFT_JIS", "\x93\xFA\x96\x7B\x8C\xEA", "日本語" },
    { "ShiftJisInvalidLeadByte", "SHIFT_JIS", "a\xA0\x93\xFA", "a" REPLACED "日" },
    { "ShiftJisCutShort", "SHIFT_JIS", "\x93\xFA\x96", "日" REPLACED },
    { "Utf16Le", "UTF-16LE", bytes("C\0a\0f\0\xE9\0", 8), "Café" },
    { "Utf16Be", "UTF-16BE", bytes("\0C\0a\0f\0\xE9", 8), "Café" },
    { "Utf16LoneSurrogateKeepsStep", "UTF-16LE", bytes("a\0\x00\xD8z\0", 6), "a" REPLACED "z" },
    { "Utf16OddLastByte", "UTF-16LE", bytes("a\0z", 3), "a" REPLACED },
    { "Utf8AsItIs", "UTF-8", "Café “quoted” €5", "Café “quoted” €5" },
    { "Utf8InvalidBytes", "UTF-8",
        "a\xFF"
        "b\xC3",
        "a" REPLACED "b" REPLACED },
    { "Utf8OverlongAndSurrogate", "UTF-8", "\xC0\xAF|\xED\xA0\x80|",
        REPLACED REPLACED "|" REPLACED REPLACED REPLACED "|" },
    { "Utf8TruncatedSequenceIsOneReplacement", "UTF-8", "\xE2\x82|", REPLACED "|" },
    { "UnknownEncodingReadsAsUtf8", "X-NO-SUCH-THING", "Caf\xC3\xA9\xE9", "Café" REPLACED },
};

// The lambda names each generated test after its row.
INSTANTIATE_TEST_SUITE_P(Encodings, Utf8ConverterTable, testing::ValuesIn(conversionCases),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

TEST(Utf8Converter, ValidUtf8IsReadWithoutACopy)
{
    const std::string text = "<rss>Café</rss>";
    std::string storage;
    const std::string_view converted = Utf8Converter::toUtf8(text, "UTF-8", storage);
    // Equal data pointers prove that the result views the input itself, and the empty storage
    // shows that nothing was copied.
    EXPECT_EQ(converted.data(), text.data());
    EXPECT_TRUE(storage.empty());
}

TEST(Utf8Converter, KnowsOnlyWhatIconvKnows)
{
    EXPECT_TRUE(Utf8Converter::knows("KOI8-R"));
    EXPECT_TRUE(Utf8Converter::knows("UTF-16LE"));
    EXPECT_FALSE(Utf8Converter::knows("X-NO-SUCH-THING"));
    // A converter built from an unknown name reports itself invalid, which agrees with knows().
    EXPECT_FALSE(Utf8Converter("X-NO-SUCH-THING").isValid());
}

TEST(Utf8Converter, LongTextsConvertWhole)
{
    // Past the first guess of the output's size, with replacements along the way.
    std::string input;
    std::string expected;
    // Each round adds a two-byte character and a byte that becomes U+FFFD, so 60000 input bytes
    // must come out as 120000 bytes of UTF-8.
    for (int i = 0; i < 20000; ++i) {
        input += "\x93\xFA\xA0";
        expected += "日" REPLACED;
    }
    std::string storage;
    EXPECT_EQ(std::string(Utf8Converter::toUtf8(input, "SHIFT_JIS", storage)), expected);
}

}
