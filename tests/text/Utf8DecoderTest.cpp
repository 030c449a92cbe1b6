/*
 * Checks decodeUtf8OrLatin1 and leadingCharactersLength. decodeUtf8OrLatin1 turns bytes into
 * UTF-16: each well-formed UTF-8 sequence becomes one character, and any byte that does not start
 * one becomes the Latin-1 character of the same value. leadingCharactersLength gives how many
 * bytes the first n characters span. The decoder has two forms, one returning a std::u16string and
 * one writing into a caller's buffer and returning the number of units written.
 */
#include "text/Utf8Decoder.h"

#include <gtest/gtest.h>

TEST(Utf8Decoder, DecodesValidTextAndFallsBackToLatin1ByteByByte)
{
    struct Case
    {
        const char* name;
        std::string_view bytes;
        std::u16string_view expected;
    };
    // Malformed sequences (overlong, encoded surrogate, above U+10FFFF, cut at the end) fall back
    // one byte at a time. A failed lead byte never swallows the bytes after it, so "\xE2\x82"
    // followed by a full three-byte sequence gives two Latin-1 units and then the valid character.
    // A four-byte sequence yields two UTF-16 units.
    const Case cases[] = {
        { "ascii", "Storm warning", u"Storm warning" },
        { "empty", "", u"" },
        { "two-byte", "caf\xC3\xA9", u"caf\u00E9" },
        { "three-byte", "\xE2\x82\xAC 5", u"\u20AC 5" },
        { "cyrillic", "\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8",
            u"\u041D\u043E\u0432\u043E\u0441\u0442\u0438" },
        { "japanese", "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C" },
        { "four-byte becomes a surrogate pair", "\xF0\x9F\x98\x80!", u"\U0001F600!" },
        { "highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF" },
        { "latin-1 cafe", "caf\xE9", u"caf\u00E9" },
        { "latin-1 before ascii", "\xE9t\xE9", u"\u00E9t\u00E9" },
        { "lone continuation bytes",
            "a\x80\xBF"
            "b",
            u"a\u0080\u00BF"
            "b" },
        { "overlong two-byte slash", "\xC0\xAF", u"\u00C0\u00AF" },
        { "overlong two-byte nul", "\xC1\x80", u"\u00C1\u0080" },
        { "overlong three-byte", "\xE0\x80\xAF", u"\u00E0\u0080\u00AF" },
        { "overlong four-byte", "\xF0\x82\x82\xAC", u"\u00F0\u0082\u0082\u00AC" },
        { "encoded surrogate", "\xED\xA0\x80", u"\u00ED\u00A0\u0080" },
        { "above U+10FFFF", "\xF4\x90\x80\x80", u"\u00F4\u0090\u0080\u0080" },
        { "lead byte F5 and up", "\xF5\xFF", u"\u00F5\u00FF" },
        { "two-byte cut at the end", "ab\xC3", u"ab\u00C3" },
        { "three-byte cut at the end", "\xE2\x82", u"\u00E2\u0082" },
        { "four-byte cut at the end", "\xF0\x9F\x98", u"\u00F0\u009F\u0098" },
        { "lead byte followed by ascii",
            "\xC3"
            "A\xC3\xA9",
            u"\u00C3"
            "A\u00E9" },
        { "valid after invalid", "\xE2\x82\xE2\x82\xAC", u"\u00E2\u0082\u20AC" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeUtf8OrLatin1(c.bytes), c.expected) << c.name;
}

TEST(Utf8Decoder, NeverWritesMoreUnitsThanBytes)
{
    // Callers size their buffer by the byte count.
    const std::string_view worst[] = { "\xF0\x9F\x98\x80", "\xC3", "\xE2\x82\xAC", "\x80\x80\x80" };
    for (auto bytes : worst) {
        // One sentinel unit past the byte count must still hold '#', which proves nothing was
        // written beyond bytes.size() units. A four-byte sequence writes two units and a lone lead
        // byte writes one.
        std::u16string buffer(bytes.size() + 1, u'#');
        size_t written = decodeUtf8OrLatin1(bytes, buffer.data());
        EXPECT_LE(written, bytes.size());
        EXPECT_EQ(buffer.back(), u'#');
    }
}

TEST(Utf8Decoder, LeadingCharactersCountWholeSequencesAndStrayBytesAsOneEach)
{
    struct Case
    {
        const char* name;
        std::string_view bytes;
        size_t count;
        size_t expected;
    };
    // count is in characters and the result is in bytes. "72", a two-byte sequence and "F!" asked
    // for 4 characters span 1 + 1 + 2 + 1 = 5 bytes. In "a\xE2\x82" each stray byte counts as one
    // character, so 2 characters give 2 bytes.
    const Case cases[] = {
        { "ascii", "Hello", 4, 4 },
        { "shorter than asked", "ab", 4, 2 },
        { "none asked", "abc", 0, 0 },
        { "empty", "", 3, 0 },
        { "two-byte characters", "72\xC2\xB0" "F!", 4, 5 },
        { "three-byte characters", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 2, 6 },
        { "four-byte character", "\xF0\x9F\x98\x80xyz", 2, 5 },
        { "latin-1 bytes", "caf\xE9s", 4, 4 },
        { "sequence cut short", "a\xE2\x82", 2, 2 },
        { "lone continuation", "\x80\x80\x80", 2, 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(leadingCharactersLength(c.bytes, c.count), c.expected) << c.name;
}
