#include "docs/ItemTexts.h"

#include <gtest/gtest.h>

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
        if (std::optional<std::string_view> text = texts.get(static_cast<Field>(field)))
            result[field] = std::string(*text);
    }
    return result;
}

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
    texts.assign(views(GetParam().start));
    ASSERT_EQ(owned(texts), GetParam().start);
    GetParam().change(texts);
    Owned expected = GetParam().expected;
    EXPECT_EQ(owned(texts), expected);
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
            [](ItemTexts& t) { t.set(ItemTexts::Iid, t.get(ItemTexts::Note)); },
            { "title", "link", "note", "note", "x" } },
        ChangeCase { "AFieldTakesAPartOfItself",
            { "River crossing", "link", std::nullopt, std::nullopt, std::nullopt },
            [](ItemTexts& t) { t.set(ItemTexts::Title, t.get(ItemTexts::Title)->substr(6)); },
            { "crossing", "link", std::nullopt, std::nullopt, std::nullopt } },
        ChangeCase { "AssignSwapsViewsOfItsOwnBlock", { "title", "link", "iid", "note", std::nullopt },
            [](ItemTexts& t) {
                ItemTexts::Values values = t.values();
                std::swap(values[ItemTexts::Title], values[ItemTexts::Note]);
                values[ItemTexts::Extra] = values[ItemTexts::Link];
                values[ItemTexts::Link] = std::nullopt;
                t.assign(values);
            },
            { "note", std::nullopt, "iid", "title", "link" } },
        ChangeCase { "AssigningNothingEmptiesEveryField", { "title", "link", "iid", "note", "extra" },
            [](ItemTexts& t) { t.assign({}); }, {} },
        ChangeCase { "TextsKeepZeroBytesAndLineFeeds", {},
            [](ItemTexts& t) {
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
        first.set(ItemTexts::Iid, step.firstIid);
        // A new item each time, as a refresh delivers them.
        ItemTexts delivered;
        delivered.set(ItemTexts::Iid, step.secondIid);
        EXPECT_EQ(first.sameText(ItemTexts::Iid, delivered), step.same)
            << step.firstIid << " " << step.secondIid;
        EXPECT_EQ(delivered.sameText(ItemTexts::Iid, first), step.same);
        second.set(ItemTexts::Iid, step.secondIid);
    }
    // A change through assign, and one of another field, count as well.
    ItemTexts::Values values = first.values();
    values[ItemTexts::Iid] = "moved";
    first.assign(values);
    EXPECT_FALSE(first.sameText(ItemTexts::Iid, second));
    second.set(ItemTexts::Note, "note");
    second.set(ItemTexts::Iid, "moved");
    EXPECT_TRUE(first.sameText(ItemTexts::Iid, second));
    EXPECT_FALSE(first.sameText(ItemTexts::Note, second));
}

}
