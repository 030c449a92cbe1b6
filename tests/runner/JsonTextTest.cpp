#include "runner/JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonText, QuotesTextsEscapingWhatJsonRequires)
{
    struct Case
    {
        std::string bytes;
        std::string json;
    };
    // The NUL case needs the std::string constructor that takes a length, because a plain literal
    // would end at the NUL.
    const Case cases[] {
        { "", "\"\"" },
        { "plain", "\"plain\"" },
        { "say \"hi\"", "\"say \\\"hi\\\"\"" },
        { "back\\slash", "\"back\\\\slash\"" },
        { "a\nb\r\tc", "\"a\\nb\\r\\tc\"" },
        { std::string("nul\0x", 5), "\"nul\\u0000x\"" },
        { "\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\"" },
        { "</script>", "\"</script>\"" },
        // Valid UTF-8 passes through: é, €, an emoji.
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"" },
        // Bytes outside valid UTF-8 become the Latin-1 character of their value.
        { "caf\xe9", "\"caf\\u00e9\"" },
        { "\xc3", "\"\\u00c3\"" },
        { "\xc0\xaf", "\"\\u00c0\\u00af\"" }, // overlong
        { "\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\"" }, // a surrogate
        { "\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\"" }, // past U+10FFFF
        { "\xe2\x82", "\"\\u00e2\\u0082\"" }, // cut short
        { "\xff", "\"\\u00ff\"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonText::quoted(c.bytes), c.json) << c.json;
}

TEST(JsonText, BuildsOneObjectInKeyOrder)
{
    JsonText json;
    // Each add returns the builder, so the calls chain. addFixed with 3 digits writes 0.25 as
    // 0.250, and addRaw inserts its text without quotes.
    json.add("title", "A").addNull("link").add("visited", false).add("count", 3).addFixed("seconds", 0.25, 3);
    json.addRaw("jobs", "[1,2]");
    EXPECT_EQ(json.finish(),
        "{\"title\":\"A\",\"link\":null,\"visited\":false,\"count\":3,\"seconds\":0.250,\"jobs\":[1,2]}");
    EXPECT_EQ(JsonText().finish(), "{}");
}

}
