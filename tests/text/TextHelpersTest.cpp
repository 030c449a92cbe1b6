/*
 * Table-driven checks of the byte-string helpers: whitespace collapsing in single-line and
 * multi-line modes, trimming, range copying and removal, lowering, blank tests, index searches and
 * the letter and digit byte classes. Each row runs on a fresh std::string copy, so in-place
 * helpers always start from that row's input. Failures print the input or a case name. Searches
 * answer -1 for no match, and the copying helpers answer std::nullopt where the rows expect no
 * result.
 */
#include "text/TextHelpers.h"

#include <gtest/gtest.h>

TEST(CollapseWhitespace, ReducesRunsInBothModes)
{
    struct Case
    {
        std::string_view input;
        LineMode mode;
        std::string_view expected;
    };
    // The rows show how the modes differ. SingleLine turns every line break into one space.
    // MultiLine keeps \n, drops blanks that end a line, turns \r\n into \n and a lone \r into a
    // space, and trims blank lines at both ends, so "a \nb" gives "a\nb". Bytes below 0x20 act as
    // blanks, and multi-byte UTF-8 bytes pass through untouched.
    const Case cases[] = {
        { "a  \tb", LineMode::SingleLine, "a b" },
        { "a  \tb", LineMode::MultiLine, "a b" },
        { "  A   B \t C  ", LineMode::SingleLine, "A B C" },
        { "a\n\nb", LineMode::MultiLine, "a\n\nb" },
        { "a \nb", LineMode::MultiLine, "a\nb" },
        { "a\nb", LineMode::MultiLine, "a\nb" },
        { "a\nb", LineMode::SingleLine, "a b" },
        { "a\rb", LineMode::MultiLine, "a b" },
        { "line one\r\n\r\nline two", LineMode::MultiLine, "line one\n\nline two" },
        { "line one\r\n\r\nline two", LineMode::SingleLine, "line one line two" },
        { "\n\n a \n\n", LineMode::MultiLine, "a" },
        { " \t\r\n ", LineMode::SingleLine, "" },
        { "\x01x\x1fy\x20", LineMode::SingleLine, "x y" }, // control bytes are blanks
        { "caf\xC3\xA9  bar", LineMode::SingleLine, "caf\xC3\xA9 bar" },
        { "a b  c", LineMode::SingleLine, "a b c" },
        { "a b\tc d", LineMode::SingleLine, "a b c d" },
        { "a b ", LineMode::SingleLine, "a b" },
        { "a b\n", LineMode::MultiLine, "a b" },
        { "a\nb \n\nc", LineMode::MultiLine, "a\nb\n\nc" },
    };
    for (const auto& c : cases) {
        std::string text(c.input);
        // Every non-empty row expects true, even rows left as they were, such as "a\nb" in
        // MultiLine, so the result is not a changed flag; the one false case tested is the empty
        // string.
        EXPECT_TRUE(collapseWhitespace(text, c.mode));
        EXPECT_EQ(text, c.expected) << "input: " << c.input;
    }
    std::string empty;
    EXPECT_FALSE(collapseWhitespace(empty, LineMode::SingleLine));
}

TEST(Trim, RemovesOuterBlanksAndSaysWhetherItChanged)
{
    struct Case
    {
        std::string_view input;
        std::string_view expected;
        bool changed;
    };
    // Unlike collapseWhitespace, trim reports whether the text changed: "abc" and "" give false,
    // and an inner blank as in "a b" is left alone.
    const Case cases[] = {
        { "  x  ", "x", true },
        { "abc", "abc", false },
        { "a b", "a b", false },
        { " \t ", "", true },
        { "", "", false },
        { "\tab", "ab", true },
    };
    for (const auto& c : cases) {
        std::string text(c.input);
        EXPECT_EQ(trim(text), c.changed) << c.input;
        EXPECT_EQ(text, c.expected) << c.input;
    }
}

TEST(TextHelpers, SubstringAndRemoveRange)
{
    // substring takes a half-open [from, to) range and clamps it at the end: (4, 99) on six bytes
    // gives "ef". An empty range or an empty input gives std::nullopt.
    EXPECT_EQ(substring("abcdef", 1, 3), "bc");
    EXPECT_EQ(substring("abcdef", 4, 99), "ef");
    EXPECT_EQ(substring("abcdef", 3, 3), std::nullopt);
    EXPECT_EQ(substring(std::string_view(), 0, 3), std::nullopt);

    // removeRange drops [from, to) and clamps the same way. Removing the whole text gives
    // std::nullopt rather than "", and a reversed range (2, 1) leaves the text as it is.
    EXPECT_EQ(removeRange("abcdef", 1, 3), "adef");
    EXPECT_EQ(removeRange("abcdef", 4, 99), "abcd");
    EXPECT_EQ(removeRange("abcdef", 0, 6), std::nullopt);
    EXPECT_EQ(removeRange("abc", 2, 1), "abc");

    std::string text = "hello world";
    // The in-place form has no nullopt case: removing everything leaves an empty string.
    removeRangeInPlace(text, 5, 11);
    EXPECT_EQ(text, "hello");
    removeRangeInPlace(text, 0, 5);
    EXPECT_EQ(text, "");
}

TEST(TextHelpers, CopiesAndBlankness)
{
    EXPECT_EQ(copyText("x"), "x");
    EXPECT_EQ(copyText(std::string_view()), std::nullopt);
    // Only the ASCII letters are lowered; the two-byte sequence after the space is kept byte for
    // byte.
    EXPECT_EQ(lowerCopy("AbC \xC3\x89"), "abc \xC3\x89");
    EXPECT_EQ(lowerCopy(std::string_view()), std::nullopt);
    // A null string_view counts as blank, the same as a string of only blanks.
    EXPECT_TRUE(isBlank(std::string_view()));
    EXPECT_TRUE(isBlank(" \t\r\n"));
    EXPECT_FALSE(isBlank("  .  "));
}

TEST(TextHelpers, Searches)
{
    const std::string_view text = "ab cd\tab  ";
    struct Case
    {
        const char* what;
        int answer;
        int expected;
    };
    // Positions index into "ab cd\tab  ": the tab is at 5, the second "ab" at 6 and the blanks at
    // 8 and 9. findText from 1 skips the match at 0 and finds 6, and a match that starts exactly
    // at from counts. lastNonBlank searches backward from from and clamps a from past the end, so
    // both 9 and 50 land on 7.
    const Case cases[] = {
        { "findText", findText(text, "ab", 1), 6 },
        { "findText at from", findText(text, "ab", 6), 6 },
        { "findText absent", findText(text, "abc", 0), -1 },
        { "findText empty pattern", findText(text, "", 0), -1 },
        { "findText beyond", findText(text, "a", 20), -1 },
        { "findChar", findChar(text, 'd', 0), 4 },
        { "findChar absent", findChar(text, 'z', 0), -1 },
        { "findAnyOf", findAnyOf(text, 'x', 'd', '\t', 0), 4 },
        { "findAnyOf later", findAnyOf(text, 'x', 'd', '\t', 5), 5 },
        { "findAnyOf none", findAnyOf(text, 'x', 'y', 'z', 0), -1 },
        { "firstNonBlank", firstNonBlank(text, 2), 3 },
        { "firstNonBlank none", firstNonBlank(text, 8), -1 },
        { "firstBlank", firstBlank(text, 3), 5 },
        { "firstBlank none", firstBlank("abc", 0), -1 },
        { "lastNonBlank", lastNonBlank(text, 9), 7 },
        { "lastNonBlank at from", lastNonBlank(text, 4), 4 },
        { "lastNonBlank beyond the end", lastNonBlank(text, 50), 7 },
        { "lastNonBlank none", lastNonBlank("   ", 2), -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.what;
}

TEST(TextHelpers, LetterAndDigitClasses)
{
    struct Case
    {
        unsigned char byte;
        bool letter;
        bool digit;
    };
    // isLetter is a loose byte test. '[' just after 'Z' and '{' just after 'z' count as letters,
    // while '@', '`' and '|' beside them do not. Bytes 128 and 254 are letters, but 255 is not.
    // isDigit accepts only '0' to '9'.
    const Case cases[] = {
        { 'A', true, false },
        { 'Z', true, false },
        { '[', true, false },
        { 'a', true, false },
        { '{', true, false },
        { '@', false, false },
        { '`', false, false },
        { '|', false, false },
        { 128, true, false },
        { 254, true, false },
        { 255, false, false },
        { '0', false, true },
        { '9', false, true },
        { ' ', false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isLetter(c.byte), c.letter) << int(c.byte);
        EXPECT_EQ(isDigit(c.byte), c.digit) << int(c.byte);
    }
}
