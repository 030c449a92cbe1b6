/*
 * Tests that KeywordList turns free text into lower-case keywords and matches them against titles.
 * The parsing cases check what text() writes back, and they check that the written form, parsed
 * again, writes the same text. The matching cases fix which titles count as holding a keyword,
 * either as a whole word or with a plural ending. Two plain tests cover the enabled flag and
 * replacement by setText.
 */
#include "docs/KeywordList.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct ParseCase
{
    // Text handed to setText. The cases include commas, dots, quotes, tabs, line breaks and empty
    // quotes.
    const char* text;
    // Expected text(): lower-case keywords separated by single spaces, with quoted phrases kept
    // whole inside their quotes.
    const char* written;
};

// Lets gtest name a failing case by its input text instead of by its bytes.
void PrintTo(const ParseCase& c, std::ostream* out)
{
    *out << c.text;
}

class KeywordParsing : public testing::TestWithParam<ParseCase>
{
};

TEST_P(KeywordParsing, SplitsTheTextIntoLowerCaseKeywords)
{
    KeywordList list;
    list.setText(GetParam().text);
    EXPECT_EQ(list.text(), GetParam().written);
    // What is written is what a saved list loads as.
    KeywordList loaded;
    loaded.setText(list.text());
    EXPECT_EQ(loaded.text(), list.text());
}

INSTANTIATE_TEST_SUITE_P(Cases, KeywordParsing,
    testing::Values(ParseCase { "", "" }, ParseCase { "rain", "rain" },
        ParseCase { "rain, snow", "rain snow" }, ParseCase { "a,b", "ab" },
        ParseCase { "U.S. Election", "us election" }, ParseCase { "'new york' Paris", "'new york' paris" },
        ParseCase { "\"New  York\"", "\"new  york\"" }, ParseCase { "''  \"\" x", "x" },
        ParseCase { "it's", "it s" }, ParseCase { "'open", "open" },
        ParseCase { "'open ended", "'open ended'" }, ParseCase { "\"a, b.", "\"a, b.\"" },
        ParseCase { "don't panic", "don 't panic'" }, ParseCase { "a\tb\r\nc", "a b c" },
        ParseCase { "\"a'b\"", "\"a'b\"" }, ParseCase { "Zürich", "zürich" },
        ParseCase { "x\"y z\"", "x \"y z\"" }));

struct MatchCase
{
    const char* keywords;
    const char* title;
    // Expected result of matches(title) for these keywords.
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* out)
{
    *out << c.keywords << " in " << c.title;
}

class KeywordMatching : public testing::TestWithParam<MatchCase>
{
};

TEST_P(KeywordMatching, MatchesWholeWordsAndPlurals)
{
    KeywordList list;
    list.setText(GetParam().keywords);
    EXPECT_EQ(list.matches(GetParam().title), GetParam().matches)
        << GetParam().keywords << " in " << GetParam().title;
}

// The cases expect a match at a title's start or after a space or a bracket, also with an s or es
// ending, case ignored. They expect no match inside a longer word such as rainfall, rainy or
// brain. An empty list or an empty title never matches, and a quoted phrase must end at a word
// break, so "New Yorker" fails.
INSTANTIATE_TEST_SUITE_P(Cases, KeywordMatching,
    testing::Values(MatchCase { "rain", "Rain expected", true }, MatchCase { "rain", "heavy rain", true },
        MatchCase { "rain", "heavy rain.", true }, MatchCase { "rain", "rains today", true },
        MatchCase { "rain", "the raines", true }, MatchCase { "rain", "rainfall", false },
        MatchCase { "rain", "rainy day", false }, MatchCase { "rain", "brain", false },
        MatchCase { "rain", "brain and rain", false }, MatchCase { "rain", "rainss", false },
        MatchCase { "RAIN", "(Rain)", true }, MatchCase { "rain", "", false },
        MatchCase { "", "rain", false }, MatchCase { "snow rain", "brain, then rain", false },
        MatchCase { "snow rain", "snowfall and rain", true },
        MatchCase { "'new york'", "New York City", true }, MatchCase { "'new york'", "New Yorker", false },
        MatchCase { "u.s.", "US trade", true }, MatchCase { "rain", "[rain", false },
        MatchCase { "rain", "{rain", false },
        MatchCase { "rain",
            "\xff"
            "rain",
            true },
        MatchCase { "rain", "\xc3\xa9rain", false }, MatchCase { "zürich", "Zürich airport", true },
        MatchCase { "bus", "more buses", true }));

TEST(KeywordList, ADisabledListMatchesNothing)
{
    KeywordList list;
    list.setText("rain");
    // Turning the list off hides a match without losing the keywords, as re-enabling shows.
    list.setEnabled(false);
    EXPECT_FALSE(list.matches("rain"));
    list.setEnabled(true);
    EXPECT_TRUE(list.matches("rain"));
}

TEST(KeywordList, SettingTextReplacesEveryKeyword)
{
    KeywordList list;
    list.setText("rain snow");
    // A second setText discards the first list rather than adding to it.
    list.setText("hail");
    EXPECT_EQ(list.text(), "hail");
    EXPECT_FALSE(list.matches("rain"));
}

}
