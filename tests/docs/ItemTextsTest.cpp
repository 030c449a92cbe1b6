/*
 * Tests ItemTexts, which keeps an item's five optional texts (title, link, iid, note and extra, in
 * that order) in one stored block. Change cases check that set and assign leave the other fields
 * intact, keep absent apart from empty, and accept values viewed from the block being changed.
 * Further tests cover sameText as fields change, long repetitive texts being stored packed yet
 * read back exactly, and how assign with dictionaries and a known block picks a packed form.
 * Values go in as string_views and come back through get as owned strings or through view.
 */
#include "docs/ItemTexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using Field = ItemTexts::Field;
using Owned = std::array<std::optional<std::string>, ItemTexts::FieldCount>;

// Copies, so that a comparison never reads a block a change has freed.
Owned owned(const ItemTexts& texts)
{
    Owned result;
    for (size_t field = 0; field < ItemTexts::FieldCount; ++field) {
        // get returns an owned optional string, so the copy survives later changes to texts.
        result[field] = texts.get(static_cast<Field>(field));
    }
    return result;
}

// The views point into values, which must outlive the result; absent fields stay nullopt.
ItemTexts::Values views(const Owned& values)
{
    ItemTexts::Values result;
    for (size_t field = 0; field < ItemTexts::FieldCount; ++field) {
        if (values[field])
            result[field] = std::string_view(*values[field]);
    }
    return result;
}

struct ChangeCase
{
    const char* name;
    Owned start;
    // Changes the texts; may take its values from the texts' own block.
    std::function<void(ItemTexts&)> change;
    Owned expected;
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ItemTextsChange : public testing::TestWithParam<ChangeCase>
{
};

TEST_P(ItemTextsChange, LeavesEveryOtherTextAsItWasAndKeepsAbsentApartFromEmpty)
{
    ItemTexts texts;
    // The views point into the test parameter, which stays alive for the whole test.
    texts.assign(views(GetParam().start));
    // Asserts the setup round-trips first, so a later failure is due to the change.
    ASSERT_EQ(owned(texts), GetParam().start);
    GetParam().change(texts);
    Owned expected = GetParam().expected;
    EXPECT_EQ(owned(texts), expected);
    // has must agree with presence, so an empty text reports present and an absent one does not.
    for (size_t field = 0; field < ItemTexts::FieldCount; ++field)
        EXPECT_EQ(texts.has(static_cast<Field>(field)), expected[field].has_value()) << "field " << field;
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemTextsChange,
    testing::Values(ChangeCase { "NothingStoredReadsAsAllAbsent", {}, [](ItemTexts&) {}, {} },
        ChangeCase { "AnEmptyTextIsPresent", {},
            [](ItemTexts& t) { t.set(ItemTexts::Link, std::string_view()); },
            { std::nullopt, "", std::nullopt, std::nullopt, std::nullopt } },
        ChangeCase { "EveryFieldEmptyStaysPresent", { "", "", "", "", "" }, [](ItemTexts&) {},
            { "", "", "", "", "" } },
        ChangeCase { "SettingTheLastFieldKeepsTheOthers", { "title", "link", "iid", "note", std::nullopt },
            [](ItemTexts& t) { t.set(ItemTexts::Extra, "extra"); },
            { "title", "link", "iid", "note", "extra" } },
        ChangeCase { "AMiddleFieldGrowsAndShrinks", { "title", "l", "iid", "note", "extra" },
            [](ItemTexts& t) {
                // Link grows while Iid shrinks, so the later fields must shift within the block
                // and stay intact.
                t.set(ItemTexts::Link, "http://example.invalid/a/long/link");
                t.set(ItemTexts::Iid, "i");
            },
            { "title", "http://example.invalid/a/long/link", "i", "note", "extra" } },
        ChangeCase { "NoneMakesAFieldAbsent", { "title", "link", "iid", "note", "extra" },
            [](ItemTexts& t) {
                t.set(ItemTexts::Link, std::nullopt);
                t.set(ItemTexts::Title, std::nullopt);
            },
            { std::nullopt, std::nullopt, "iid", "note", "extra" } },
        ChangeCase { "AFieldTakesAnotherFieldOfTheSameBlock", { "title", "link", std::nullopt, "note", "x" },
            [](ItemTexts& t) { t.set(ItemTexts::Note, t.view(ItemTexts::Title)); },
            { "title", "link", std::nullopt, "title", "x" } },
        ChangeCase { "AFieldTakesAPartOfItself",
            { "River crossing", "link", std::nullopt, std::nullopt, std::nullopt },
            [](ItemTexts& t) { t.set(ItemTexts::Title, t.view(ItemTexts::Title)->substr(6)); },
            { "crossing", "link", std::nullopt, std::nullopt, std::nullopt } },
        ChangeCase { "AssignMovesViewsOfItsOwnBlock", { "title", "link", "iid", "note", std::nullopt },
            [](ItemTexts& t) {
                // Every value views the block being rewritten, and two texts are each used twice,
                // so assign must read all of them before it overwrites any.
                t.assign({ t.view(ItemTexts::Iid), std::nullopt, t.view(ItemTexts::Title),
                    t.view(ItemTexts::Title), t.view(ItemTexts::Iid) });
            },
            { "iid", std::nullopt, "title", "title", "iid" } },
        ChangeCase { "AssigningNothingEmptiesEveryField", { "title", "link", "iid", "note", "extra" },
            [](ItemTexts& t) { t.assign({}); }, {} },
        ChangeCase { "TextsKeepZeroBytesAndLineFeeds", {},
            [](ItemTexts& t) {
                // The explicit length of 5 keeps the zero byte, which a C-string constructor would
                // stop at.
                t.set(ItemTexts::Note, std::string_view("a\0b\nc", 5));
                t.set(ItemTexts::Title, "t");
            },
            { "t", std::nullopt, std::nullopt, std::string("a\0b\nc", 5), std::nullopt } }),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

}

namespace {

TEST(ItemTexts, SameTextComparesPresentTextsAndFollowsEveryChange)
{
    ItemTexts first;
    ItemTexts second;
    // Two absent titles compare unequal; two empty titles compare equal.
    EXPECT_FALSE(first.sameText(ItemTexts::Title, second)) << "absent texts are never the same";
    first.set(ItemTexts::Title, "");
    EXPECT_FALSE(first.sameText(ItemTexts::Title, second));
    second.set(ItemTexts::Title, "");
    EXPECT_TRUE(first.sameText(ItemTexts::Title, second)) << "two empty titles are";

    struct Step
    {
        const char* firstIid;
        const char* secondIid;
        bool same;
    };
    // The hash made by one comparison must not outlive the text it was made of.
    const Step steps[] = { { "a-1", "a-1", true }, { "a-2", "a-1", false }, { "a-2", "a-2", true },
        { "a-22", "a-2", false }, { "", "", true }, { "x", "x", true } };
    for (const Step& step : steps) {
        // first gets a new iid each step, so any stale comparison state would give a wrong answer.
        first.set(ItemTexts::Iid, step.firstIid);
        // A new item each time, as a refresh delivers them.
        ItemTexts delivered;
        delivered.set(ItemTexts::Iid, step.secondIid);
        EXPECT_EQ(first.sameText(ItemTexts::Iid, delivered), step.same)
            << step.firstIid << " " << step.secondIid;
        // Compared in both directions, with delivered on the left as well.
        EXPECT_EQ(delivered.sameText(ItemTexts::Iid, first), step.same);
        // second follows secondIid, so after the loop its iid is "x".
        second.set(ItemTexts::Iid, step.secondIid);
    }
    // A change through assign, and one of another field, count as well.
    first.assign({ first.view(ItemTexts::Title), std::nullopt, "moved", std::nullopt, std::nullopt });
    EXPECT_FALSE(first.sameText(ItemTexts::Iid, second));
    second.set(ItemTexts::Note, "note");
    second.set(ItemTexts::Iid, "moved");
    // Equal once second's iid is also "moved"; setting second's note does not disturb it.
    EXPECT_TRUE(first.sameText(ItemTexts::Iid, second));
    // first has no note, and an absent text never compares the same.
    EXPECT_FALSE(first.sameText(ItemTexts::Note, second));
}

}

namespace {

// Builds highly repetitive text, the kind that packs well.
std::string repeated(std::string_view text, size_t times)
{
    std::string result;
    for (size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// Bytes that deflate cannot shrink: every byte value, shuffled by a fixed rule.
std::string scrambled(size_t size)
{
    std::string text(size, '\0');
    uint32_t state = 20261213;
    for (char& byte : text) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 23);
    }
    return text;
}

struct LongTextCase
{
    const char* name;
    std::string note;
    std::string extra;
    bool smaller; // whether the block holds fewer bytes than the texts
};

void PrintTo(const LongTextCase& c, std::ostream* out)
{
    *out << c.name;
}

class LongTexts : public testing::TestWithParam<LongTextCase>
{
};

TEST_P(LongTexts, ReadBackExactlyAndTakeLessRoomWhenTheyRepeat)
{
    const LongTextCase& c = GetParam();
    const std::string title = "River crossing closed";
    const std::string link = "http://example.invalid/news/1";
    ItemTexts texts;
    // Title and link are short and plain; the note and extra come from the case.
    texts.assign({ title, link, std::nullopt, c.note, c.extra });
    EXPECT_EQ(texts.get(ItemTexts::Note), c.note);
    EXPECT_EQ(texts.get(ItemTexts::Extra), c.extra);
    EXPECT_EQ(texts.view(ItemTexts::Title), title);
    EXPECT_EQ(texts.get(ItemTexts::Link), link);
    // The byte count of the four texts stored as they are.
    const size_t plain = title.size() + link.size() + c.note.size() + c.extra.size();
    if (c.smaller)
        EXPECT_LT(texts.storedSize(), plain - plain / 4);
    else
        EXPECT_EQ(texts.storedSize(), plain);

    // Other fields change around the long ones; they stay as they were.
    texts.set(ItemTexts::Iid, "i-1");
    // Removing the title shifts the bytes ahead of the long fields, which must still read back
    // whole.
    texts.set(ItemTexts::Title, std::nullopt);
    EXPECT_EQ(texts.get(ItemTexts::Note), c.note);
    EXPECT_EQ(texts.get(ItemTexts::Extra), c.extra);

    // A copy delivered again takes them over, and a set one replaces them.
    ItemTexts known;
    known.assign({ "old", "old link", "i-1", std::nullopt, "kept" });
    // Copies only Note and Link from texts into known, so Extra keeps "kept".
    known.take(texts, { ItemTexts::Note, ItemTexts::Link });
    EXPECT_EQ(known.get(ItemTexts::Note), c.note);
    EXPECT_EQ(known.get(ItemTexts::Link), link);
    EXPECT_EQ(known.get(ItemTexts::Extra), "kept");
    // The two copies compare the same after take.
    EXPECT_TRUE(known.sameText(ItemTexts::Note, texts));
    known.set(ItemTexts::Note, "short");
    EXPECT_EQ(known.get(ItemTexts::Note), "short");
    // After the set, known's note no longer matches the packed original.
    EXPECT_FALSE(known.sameText(ItemTexts::Note, texts));
}

// ShortTextsStayAsTheyAre expects even highly repetitive texts of 94 and 95 bytes to be stored as
// they are.
INSTANTIATE_TEST_SUITE_P(Cases, LongTexts,
    testing::Values(LongTextCase { "ADescriptionOfRepeatedWords",
                        repeated("The council met at the harbour station to report on the winter storm. ", 8),
                        repeated("a&b <c> ", 20), true },
        LongTextCase { "LineFeedsAndZeroBytesSurvive", repeated(std::string("line\n\0<two>]]>", 14), 8),
            repeated(std::string("\r\n\0", 3), 40), true },
        LongTextCase { "BytesThatDoNotShrinkStayAsTheyAre", scrambled(600), scrambled(97), false },
        LongTextCase { "ShortTextsStayAsTheyAre", repeated("ab", 47), repeated("x", 95), false }),
    [](const testing::TestParamInfo<LongTextCase>& info) { return std::string(info.param.name); });

}

namespace {

struct KnownCase
{
    const char* name;
    std::optional<std::string> knownNote; // the known block's note (its link is always `link` below)
    // The dictionary known is packed with; one case leaves it empty.
    std::string knownDictionary;
    std::optional<std::string> note; // the delivered note
};

void PrintTo(const KnownCase& c, std::ostream* out)
{
    *out << c.name;
}

class AssignBesideKnown : public testing::TestWithParam<KnownCase>
{
};

// Starts with an address shaped like the test links, followed by repeated prose.
const std::string sharedDictionary = "http://example.invalid/articles/2024/12/0000.html\n"
    + repeated("The council met at the harbour station to report on the winter storm. ", 10);

}

// Whatever the known block holds, the delivered texts read back exactly with the dictionary
// the block is read with, and the title and iid are never packed.
TEST_P(AssignBesideKnown, ReadsBackTheDeliveredTexts)
{
    const KnownCase& c = GetParam();
    const std::string link
        = "http://example.invalid/articles/2024/12/0042.html?from=the-front-page-of-the-site";
    ItemTexts known;
    // known stands for an already stored version of the same item, with the case's note.
    known.assign({ "Title", link, "iid-1", c.knownNote, std::nullopt }, c.knownDictionary);

    const std::string title = "Title";
    ItemTexts::Dictionaries dictionaries;
    // Every dictionary entry is the shared one, so any field reads back with sharedDictionary.
    dictionaries.fill(sharedDictionary);
    ItemTexts texts;
    // known is passed as the earlier version whose packed forms assign may reuse.
    texts.assign({ title, link, "iid-1", c.note, std::nullopt }, dictionaries, &known);
    // Title and iid are read with view and no dictionary, which works only when they are stored as
    // they are.
    EXPECT_EQ(texts.view(ItemTexts::Title), title);
    EXPECT_EQ(texts.view(ItemTexts::Iid), "iid-1");
    EXPECT_EQ(texts.get(ItemTexts::Link, sharedDictionary), link);
    EXPECT_EQ(texts.get(ItemTexts::Note, sharedDictionary), c.note);
    EXPECT_FALSE(texts.has(ItemTexts::Extra));
    // Without a known block the texts are the same.
    ItemTexts alone;
    // The same texts assigned with no known block, so the two results can be compared.
    alone.assign({ title, link, "iid-1", c.note, std::nullopt }, dictionaries, nullptr);
    for (Field field : { ItemTexts::Link, ItemTexts::Note })
        EXPECT_EQ(texts.get(field, sharedDictionary), alone.get(field, sharedDictionary));
}

// SamePrefixDifferentEnd differs only in its last byte, which catches a comparison that stops
// early.
INSTANTIATE_TEST_SUITE_P(Cases, AssignBesideKnown,
    testing::Values(KnownCase { "SameNote", repeated("Storm warning for the coast tonight. ", 6),
                        sharedDictionary, repeated("Storm warning for the coast tonight. ", 6) },
        KnownCase { "ChangedNote", repeated("Storm warning for the coast tonight. ", 6), sharedDictionary,
            repeated("Storm warning lifted for the coast. ", 6) },
        KnownCase { "NoteOnlyOnTheKnownSide", repeated("Storm warning for the coast tonight. ", 6),
            sharedDictionary, std::nullopt },
        KnownCase { "NoteOnlyOnTheDeliveredSide", std::nullopt, sharedDictionary,
            repeated("Storm warning for the coast tonight. ", 6) },
        KnownCase { "KnownPackedWithoutADictionary", repeated("Storm warning for the coast tonight. ", 6), "",
            repeated("Storm warning for the coast tonight. ", 6) },
        KnownCase { "SamePrefixDifferentEnd", repeated("Storm warning for the coast tonight. ", 6) + "A",
            sharedDictionary, repeated("Storm warning for the coast tonight. ", 6) + "B" }),
    [](const testing::TestParamInfo<KnownCase>& info) { return std::string(info.param.name); });

// A text the known block holds packed and equal is taken in that packed form: a link the known
// block packed before a dictionary existed keeps its size, where packing it again with the
// dictionary would make it smaller.
TEST(ItemTexts, AssignTakesTheKnownPackedFormOfAnEqualText)
{
    const std::string link
        = "http://example.invalid/articles/2024/12/0042.html?" + repeated("section=the-front-page&", 5);
    ItemTexts known;
    known.assign({ "Title", link, std::nullopt, std::nullopt, std::nullopt });
    // Smaller than "Title" (5 bytes) plus the link, so known holds the link packed.
    ASSERT_LT(known.storedSize(), 5 + link.size()); // packed, without a dictionary

    ItemTexts::Dictionaries dictionaries;
    // The dictionary is the link itself, so packing anew with it gives a different size.
    dictionaries.fill(link);
    ItemTexts repacked;
    repacked.assign({ "Title", link, std::nullopt, std::nullopt, std::nullopt }, dictionaries, nullptr);
    ASSERT_NE(repacked.storedSize(), known.storedSize());

    ItemTexts texts;
    texts.assign({ "Title", link, std::nullopt, std::nullopt, std::nullopt }, dictionaries, &known);
    // The equal link is taken in known's packed form, so the sizes match exactly.
    EXPECT_EQ(texts.storedSize(), known.storedSize());
    EXPECT_EQ(texts.get(ItemTexts::Link, link), link);

    // A different text is packed anew.
    const std::string other = link + "&page=2";
    texts.assign({ "Title", other, std::nullopt, std::nullopt, std::nullopt }, dictionaries, &known);
    EXPECT_EQ(texts.get(ItemTexts::Link, link), other);
    // The changed link is packed with the dictionary and ends up smaller than known's form.
    EXPECT_LT(texts.storedSize(), known.storedSize());
}

// A link of the same feed as the dictionary's first address keeps only what differs from it, set
// alone or with the other texts, and reads back whole.
TEST(ItemTexts, ALinkLikeTheDictionarysFirstAddressKeepsWhatDiffers)
{
    const std::string link = "http://example.invalid/articles/2024/12/0042.html";
    ItemTexts texts;
    texts.assign({ "Title", link, std::nullopt, std::nullopt, std::nullopt }, sharedDictionary);
    // The stored size may be at most 10 bytes, 5 of them for "Title", so the link keeps only a few
    // bytes.
    EXPECT_LE(texts.storedSize(), std::string("Title").size() + 3 + 2);
    EXPECT_EQ(texts.get(ItemTexts::Link, sharedDictionary), link);
    ItemTexts set;
    set.set(ItemTexts::Title, "Title");
    // Setting the link alone with the dictionary stores exactly what assign stored.
    set.set(ItemTexts::Link, link, sharedDictionary);
    EXPECT_EQ(set.storedSize(), texts.storedSize());
    EXPECT_TRUE(set.sameText(ItemTexts::Link, texts, sharedDictionary));
    // Without the dictionary it stays as it is.
    set.set(ItemTexts::Link, link);
    // 5 bytes for "Title" plus 49 for the link, so both are stored as they are.
    EXPECT_EQ(set.storedSize(), std::string("Title").size() + link.size());
    EXPECT_EQ(set.get(ItemTexts::Link), link);
}
