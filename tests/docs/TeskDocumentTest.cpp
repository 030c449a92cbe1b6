/*
 * Checks a Tesk document's pictures, its last-refresh text and its dynamic preferences, all on
 * documents that were never loaded from a file. Pictures here means the icon overrides of slots A
 * and B, plus their alt and info texts. A FakeTile attached to the document records blanking and
 * repaint counts, so the override checks can see what reached the tile.
 */
#include "FakeTile.h"

#include "docs/DynamicPreference.h"
#include "docs/IconSlot.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace {

// The value given to slot A (nullopt means no value at all), the expected url or text, whether the
// slot ends up empty, whether the tile blanks A, and the text overrideText reads back.
struct OverrideCase
{
    std::optional<std::string> value;
    std::optional<std::string> expectedUrl;
    std::optional<std::string> expectedText;
    bool expectedEmpty;
    bool expectedBlanked;
    const char* written;
};

void PrintTo(const OverrideCase& c, std::ostream* out)
{
    *out << (c.value ? "'" + *c.value + "'" : std::string("none"));
}

class IconOverrideOfSlotA : public testing::TestWithParam<OverrideCase>
{
};

TEST_P(IconOverrideOfSlotA, ShowsAnImageATextOrTheFilesIcon)
{
    const OverrideCase& c = GetParam();
    TeskDocument document("a.tesk");
    FakeTile tile;
    document.setTile(&tile);
    // The file's icon, as loadFile leaves it.
    document.pictures().setIconOverride(IconSlotId::A, "ignored first value");
    std::optional<std::string_view> value;
    if (c.value)
        value = *c.value;
    document.pictures().setIconOverride(IconSlotId::A, value);
    IconSlot& slot = document.pictures().iconSlot(IconSlotId::A);
    EXPECT_EQ(slot.url(), c.expectedUrl);
    EXPECT_EQ(slot.text(), c.expectedText);
    EXPECT_EQ(slot.isEmpty(), c.expectedEmpty);
    EXPECT_EQ(tile.blankedA, c.expectedBlanked);
    EXPECT_EQ(document.pictures().overrideText(IconSlotId::A), c.written);
    // Two overrides were set, so the tile must have repainted at least twice.
    EXPECT_GE(tile.repaints, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, IconOverrideOfSlotA,
    testing::Values(OverrideCase { "http://example.org/i.gif", "http://example.org/i.gif", {}, false, false,
                        "http://example.org/i.gif" },
        OverrideCase { "HTTPS://example.org/i.png", "HTTPS://example.org/i.png", {}, false, false,
            "HTTPS://example.org/i.png" },
        OverrideCase { "AB", {}, "AB", false, false, "AB" },
        OverrideCase { "ABCDE", {}, "ABCDE", false, false, "ABCDE" },
        OverrideCase { "   ", {}, "   ", false, true, "   " },
        OverrideCase { "http:/", {}, "http:/", false, false, "http:/" },
        OverrideCase { "", {}, {}, true, false, "" },
        OverrideCase { std::nullopt, {}, {}, true, false, "" }));

// Setting an empty value on slot B empties a slot that held text, and overrideText then reads back
// an empty string.
TEST(IconOverride, SlotBWithoutValueIsEmptied)
{
    TeskDocument document("a.tesk");
    document.pictures().setIconOverride(IconSlotId::B, "12");
    EXPECT_EQ(document.pictures().overrideText(IconSlotId::B), "12");
    document.pictures().setIconOverride(IconSlotId::B, "");
    EXPECT_TRUE(document.pictures().iconSlot(IconSlotId::B).isEmpty());
    EXPECT_EQ(document.pictures().overrideText(IconSlotId::B), "");
}

// A blank value blanks slot B on the tile, and the next non-blank value clears the blanking.
TEST(IconOverride, ABlankedSlotIsUnblankedByTheNextValue)
{
    TeskDocument document("a.tesk");
    FakeTile tile;
    document.setTile(&tile);
    document.pictures().setIconOverride(IconSlotId::B, " ");
    EXPECT_TRUE(tile.blankedB);
    document.pictures().setIconOverride(IconSlotId::B, "7");
    EXPECT_FALSE(tile.blankedB);
}

// Four items, one visited and one hidden. All four are counted, but only the two that are neither
// visited nor hidden count as unvisited. Setting alt text replaces the count, and clearing it with
// nullopt brings the count back.
TEST(InfoText, SlotBCountsItemsAndTheUnvisitedOnes)
{
    TeskDocument document("a.tesk");
    for (const char* title : { "a", "b", "c", "d" }) {
        auto item = std::make_unique<TeskItem>(document);
        item->setTitleAsRead(title);
        document.addItem(std::move(item));
    }
    document.visibleItems().at(0)->setVisited(true);
    document.visibleItems().at(1)->setHidden(true);
    EXPECT_EQ(document.pictures().infoText(IconSlotId::B), "4 items [2 unvisited]");
    document.pictures().setAltText(IconSlotId::B, "mine");
    EXPECT_EQ(document.pictures().infoText(IconSlotId::B), "mine");
    document.pictures().setAltText(IconSlotId::B, std::nullopt);
    EXPECT_EQ(document.pictures().infoText(IconSlotId::B), "4 items [2 unvisited]");
}

// An unloaded document has no title, so slot A's info stays empty until alt text is set.
TEST(InfoText, SlotAFallsBackToTheTitleOrNothing)
{
    TeskDocument document("a.tesk");
    EXPECT_EQ(document.pictures().infoText(IconSlotId::A), "");
    document.pictures().setAltText(IconSlotId::A, "alt");
    EXPECT_EQ(document.pictures().infoText(IconSlotId::A), "alt");
}

// The expected text is formatted with strftime in the asctime layout from the same local time. %e
// pads a one-digit day with a space, as asctime does, and asctime's trailing newline is left out.
TEST(LastRefreshText, IsTheLocalTimeAsAsctimeWritesItWithoutTheLineEnd)
{
    TeskDocument document("a.tesk");
    std::time_t when = 1'700'000'000;
    document.setLastRefresh(static_cast<uint32_t>(when));
    std::tm local {};
    localtime_r(&when, &local);
    char expected[32];
    std::strftime(expected, sizeof expected, "%a %b %e %H:%M:%S %Y", &local);
    EXPECT_EQ(document.lastRefreshText(), expected);
}

// Setting an existing name replaces its value and keeps its place, so the count stays 2. Removing
// a name returns false the second time, and the next record moves up to index 0.
TEST(DynamicPreferences, KeepOneRecordPerNameInOrder)
{
    TeskDocument document("a.tesk");
    document.dynamicPreferences().set("zip", "10115");
    document.dynamicPreferences().set("units", "metric");
    document.dynamicPreferences().set("zip", "80331");
    EXPECT_EQ(document.dynamicPreferences().count(), 2u);
    EXPECT_EQ(document.dynamicPreferences().at(0)->name, "zip");
    EXPECT_EQ(document.dynamicPreferences().value("zip"), "80331");
    EXPECT_TRUE(document.dynamicPreferences().remove("zip"));
    EXPECT_FALSE(document.dynamicPreferences().remove("zip"));
    EXPECT_EQ(document.dynamicPreferences().value("zip"), std::nullopt);
    EXPECT_EQ(document.dynamicPreferences().at(0)->name, "units");
}

}
