/*
 * Tests how TeskDocument takes in TeskItem deliveries: it matches each delivery to an existing
 * item and merges it, or places it as a new item, raises alerts, removes items, and purges and
 * ages them out. Each test builds a document and hands it items through delivered, as a producer
 * would, then reads visibleItems and removedItems back as title lists. A refresh is a run of
 * addItem calls closed by purge(time, days), which clears fresh flags, applies a purge requested
 * with requestPurge and drops items older than the day limit. Several tests depend on that order
 * of calls.
 */
#include "docs/TeskItem.h"
#include "docs/ItemSequence.h"
#include "docs/KeywordList.h"
#include "docs/TeskDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Fixed timestamp in seconds; every creation time is an offset from it, so the ageing limits come
// out the same on every run.
constexpr uint32_t Now = 1'700'000'000;
constexpr uint32_t Hour = 3600;

struct Delivery
{
    std::string title;
    std::optional<std::string> link {};
    std::optional<std::string> iid {};
    uint32_t creation { Now };
    bool removed { false };
};

// A copy of an item as a producer hands it over: fresh, created at the given time.
std::unique_ptr<TeskItem> delivered(TeskDocument& document, const Delivery& delivery)
{
    // The item is built against the document it will be added to, with the delivery's creation
    // time.
    auto item = std::make_unique<TeskItem>(document, delivery.creation);
    item->setTitleAsRead(delivery.title);
    if (delivery.link)
        item->setLink(*delivery.link);
    if (delivery.iid)
        item->setIid(*delivery.iid);
    if (delivery.removed)
        item->setRemoved(true);
    // Fresh marks the item as delivered in the current refresh; purge clears it, and a requested
    // purge spares only fresh items.
    item->setFresh(true);
    return item;
}

// Returns titles in list order from a snapshot; an untitled item shows as "(none)", so it still
// takes up a slot in the compared vector.
std::vector<std::string> titles(const ItemSequence& list)
{
    std::vector<std::string> result;
    for (TeskItem* item : list.snapshot())
        result.push_back(item->title().value_or("(none)"));
    return result;
}

using Titles = std::vector<std::string>;

// Two deliveries and the match that compare must give in both directions.
struct CompareCase
{
    Delivery first;
    Delivery second;
    ItemMatch expected;
};

// Found by gtest through argument-dependent lookup to name a failing case; a missing iid prints as
// "-".
void PrintTo(const CompareCase& c, std::ostream* out)
{
    *out << c.first.title << "/" << c.first.iid.value_or("-") << " vs " << c.second.title << "/"
         << c.second.iid.value_or("-");
}

class ItemComparison : public testing::TestWithParam<CompareCase>
{
};

// Comparing both ways asserts that compare is symmetric for every case.
TEST_P(ItemComparison, FindsTheSameItemByIidElseByTitle)
{
    TeskDocument document("a.tesk");
    auto first = delivered(document, GetParam().first);
    auto second = delivered(document, GetParam().second);
    EXPECT_EQ(first->compare(*second), GetParam().expected);
    EXPECT_EQ(second->compare(*first), GetParam().expected);
}

// An equal iid wins over different titles, and different iids differ despite equal titles. An iid
// on one side only gives Different, but an empty iid counts as none and falls back to the title.
// Titles are case-sensitive, and links play no part.
INSTANTIATE_TEST_SUITE_P(Cases, ItemComparison,
    testing::Values(CompareCase { { "A" }, { "A" }, ItemMatch::SameTitle },
        CompareCase { { "A" }, { "a" }, ItemMatch::Different },
        CompareCase { { "A", {}, "42" }, { "B", {}, "42" }, ItemMatch::SameIid },
        CompareCase { { "A", {}, "42" }, { "A", {}, "43" }, ItemMatch::Different },
        CompareCase { { "A", {}, "42" }, { "A" }, ItemMatch::Different },
        CompareCase { { "A", {}, "" }, { "A" }, ItemMatch::SameTitle },
        CompareCase { { "A", {}, "" }, { "A", {}, "" }, ItemMatch::SameTitle },
        CompareCase { { "A", "http://x/1" }, { "A", "http://x/2" }, ItemMatch::SameTitle }));

// addItem returns the index used, appending by default and clamping a too-large position to the
// end. Trace: one, two go to 0 and 1; zero at 0 gives [zero, one, two]; last at 3 is the end; 99
// with four items gives 4; middle at 2 shifts two and the rest right.
TEST(AddItem, PlacesNewItemsAtThePositionOrLast)
{
    TeskDocument document("a.tesk");
    EXPECT_EQ(document.addItem(delivered(document, { "one" })), 0);
    EXPECT_EQ(document.addItem(delivered(document, { "two" })), 1);
    EXPECT_EQ(document.addItem(delivered(document, { "zero" }), 0), 0);
    EXPECT_EQ(document.addItem(delivered(document, { "last" }), 3), 3);
    EXPECT_EQ(document.addItem(delivered(document, { "after" }), 99), 4);
    EXPECT_EQ(document.addItem(delivered(document, { "middle" }), 2), 2);
    EXPECT_EQ(titles(document.visibleItems()), (Titles { "zero", "one", "middle", "two", "last", "after" }));
}

TEST(AddItem, AnItemDeliveredWithTheRemovedBitGoesToTheRemovedList)
{
    TeskDocument document("a.tesk");
    // A removed delivery returns -1 instead of an index and goes straight to the removed list.
    EXPECT_EQ(document.addItem(delivered(document, { "gone", {}, {}, Now, true })), -1);
    EXPECT_EQ(document.visibleItems().count(), 0u);
    EXPECT_EQ(titles(document.removedItems()), (Titles { "gone" }));
}

// Three refreshes an hour apart deliver the same titles. Each delivery merges with the existing
// item at its old index, so the count stays three and creation moves to the last delivery time,
// Now + 2 hours. With alertOnNew off nothing alerts, and the closing purge clears fresh.
TEST(AddItem, TheSameThreeItemsAtEveryRefreshStayThreeAndMoveTheirCreationForward)
{
    TeskDocument document("a.tesk");
    document.alertRules().setAlertOnNew(false);
    for (uint32_t refresh = 0; refresh < 3; ++refresh) {
        uint32_t time = Now + refresh * Hour;
        EXPECT_EQ(document.addItem(delivered(document, { "a", "http://a", {}, time })), 0);
        EXPECT_EQ(document.addItem(delivered(document, { "b", "http://b", {}, time })), 1);
        EXPECT_EQ(document.addItem(delivered(document, { "c", "http://c", {}, time })), 2);
        document.purge(time, 1);
    }
    ASSERT_EQ(document.visibleItems().count(), 3u);
    for (TeskItem* item : document.visibleItems().snapshot()) {
        EXPECT_EQ(item->creation(), Now + 2 * Hour);
        EXPECT_FALSE(item->alerting());
        EXPECT_FALSE(item->fresh());
    }
    EXPECT_FALSE(document.alerting());
}

// Without an iid, matching falls to the title, so a renamed item lands as a new one at index 1 and
// alerts because alertOnNew was turned on after the first refresh. The old item, 25 hours old
// against a one-day limit, is deleted outright, not moved to the removed list.
TEST(AddItem, AnItemWithoutIidWhoseTitleChangesIsANewItemAndTheOldOneAgesOut)
{
    TeskDocument document("a.tesk");
    document.addItem(delivered(document, { "Old title", "http://x", {}, Now }));
    document.purge(Now, 1);
    document.alertRules().setAlertOnNew(true);
    EXPECT_EQ(document.addItem(delivered(document, { "New title", "http://x", {}, Now + 25 * Hour })), 1);
    EXPECT_TRUE(document.visibleItems().at(1)->alerting());
    EXPECT_TRUE(document.alerting());
    document.purge(Now + 25 * Hour, 1);
    EXPECT_EQ(titles(document.visibleItems()), (Titles { "New title" }));
    EXPECT_EQ(document.removedItems().count(), 0u);
}

TEST(MergeFrom, AnItemWithIidDeliveredWithANewTitleAlertsOnlyWithAlertOnChanged)
{
    // Run once with each setting of alertOnChanged. Matching on iid 42 keeps one item at index 0,
    // which takes over the new title and creation.
    for (bool alertOnChanged : { false, true }) {
        TeskDocument document("a.tesk");
        document.alertRules().setAlertOnChanged(alertOnChanged);
        document.addItem(delivered(document, { "Forty-two", {}, "42" }));
        EXPECT_EQ(document.addItem(delivered(document, { "Forty-two, revised", {}, "42", Now + 60 })), 0);
        ASSERT_EQ(document.visibleItems().count(), 1u);
        TeskItem* item = document.visibleItems().at(0);
        EXPECT_EQ(item->title(), "Forty-two, revised");
        EXPECT_EQ(item->creation(), Now + 60);
        EXPECT_EQ(item->alerting(), alertOnChanged);
        EXPECT_EQ(document.alerting(), alertOnChanged);
    }
}

// A re-delivery with the same iid and title raises no alert even with alertOnChanged set.
TEST(MergeFrom, UnchangedTitlesNeverAlertEvenWithAlertOnChanged)
{
    TeskDocument document("a.tesk");
    document.alertRules().setAlertOnChanged(true);
    document.addItem(delivered(document, { "Same", {}, "7" }));
    document.addItem(delivered(document, { "Same", {}, "7" }));
    EXPECT_FALSE(document.visibleItems().at(0)->alerting());
}

// A changed link clears visited on the merged item; an unchanged link keeps it.
TEST(MergeFrom, AVisitedItemDeliveredWithAnotherLinkBecomesUnvisited)
{
    TeskDocument document("a.tesk");
    document.addItem(delivered(document, { "A", "http://x/1" }));
    document.addItem(delivered(document, { "B", "http://x/2" }));
    document.visibleItems().at(0)->setVisited(true);
    document.visibleItems().at(1)->setVisited(true);
    document.addItem(delivered(document, { "A", "http://x/1-moved" }));
    document.addItem(delivered(document, { "B", "http://x/2" }));
    EXPECT_FALSE(document.visibleItems().at(0)->visited());
    EXPECT_EQ(document.visibleItems().at(0)->link(), "http://x/1-moved");
    EXPECT_TRUE(document.visibleItems().at(1)->visited());
}

// The merge takes the copy's absent link and its note. It keeps the first item's extra, and
// canPurge stays true although the copy has it false.
TEST(MergeFrom, ACopyWithoutLinkDropsTheLinkAndKeepsIidAndExtra)
{
    TeskDocument document("a.tesk");
    auto first = delivered(document, { "A", "http://x", "id" });
    first->setExtra("mine");
    first->setNote("old note");
    document.addItem(std::move(first));
    auto copy = delivered(document, { "A", {}, "id" });
    copy->setExtra("theirs");
    copy->setNote("new note");
    copy->setCanPurge(false);
    document.addItem(std::move(copy));
    TeskItem* item = document.visibleItems().at(0);
    EXPECT_EQ(item->link(), std::nullopt);
    EXPECT_EQ(item->extra(), "mine");
    EXPECT_EQ(item->note(), "new note");
    EXPECT_TRUE(item->canPurge());
}

// A dismissed item that is delivered again returns -1 and stays in the removed list, but its
// creation is renewed, so ageing counts from the last delivery.
TEST(MergeFrom, ADismissedItemDeliveredAgainStaysInvisibleWithItsCreationRenewed)
{
    TeskDocument document("a.tesk");
    document.addItem(delivered(document, { "A" }));
    document.addItem(delivered(document, { "B" }));
    document.removeItem(0, ItemRemoval::KeepRemoved);
    EXPECT_EQ(document.addItem(delivered(document, { "A", {}, {}, Now + Hour })), -1);
    EXPECT_EQ(titles(document.visibleItems()), (Titles { "B" }));
    ASSERT_EQ(titles(document.removedItems()), (Titles { "A" }));
    EXPECT_TRUE(document.removedItems().at(0)->removed());
    EXPECT_EQ(document.removedItems().at(0)->creation(), Now + Hour);
}

// The copy's removed bit is set on the visible item, which stays in the visible list at index 0.
TEST(MergeFrom, ACopyWithTheRemovedBitSetsItOnTheVisibleItem)
{
    TeskDocument document("a.tesk");
    document.addItem(delivered(document, { "A" }));
    document.addItem(delivered(document, { "A", {}, {}, Now, true }));
    EXPECT_TRUE(document.visibleItems().at(0)->removed());
}

// Keywords are given as one comma-separated string. A title containing "rain" alerts and one
// without it does not, and the document alerts once any item does. A second document shows
// alertOnNew alone making a plain new item alert.
TEST(Alerts, KeywordsAndAlertOnNewMakeNewItemsAlert)
{
    TeskDocument document("a.tesk");
    document.alertRules().setKeywords("rain, snow");
    document.addItem(delivered(document, { "Sunny all week" }));
    EXPECT_FALSE(document.alerting());
    document.addItem(delivered(document, { "Heavy rain tonight" }));
    EXPECT_FALSE(document.visibleItems().at(0)->alerting());
    EXPECT_TRUE(document.visibleItems().at(1)->alerting());
    EXPECT_TRUE(document.alerting());

    TeskDocument other("b.tesk");
    other.alertRules().setAlertOnNew(true);
    other.addItem(delivered(other, { "Anything" }));
    EXPECT_TRUE(other.visibleItems().at(0)->alerting());
    EXPECT_TRUE(other.alerting());
}

// Keywords are disabled only while restoring, then re-enabled. The restored item still does not
// alert, so restoreItem sets no alert even with alertOnNew on.
TEST(Alerts, RestoredItemsNeverAlert)
{
    TeskDocument document("a.tesk");
    document.alertRules().setKeywords("rain");
    document.alertRules().setAlertOnNew(true);
    document.alertRules().keywords()->setEnabled(false);
    auto item = std::make_unique<TeskItem>(document, Now);
    item->setTitleAsRead("rain");
    document.restoreItem(std::move(item));
    document.alertRules().keywords()->setEnabled(true);
    EXPECT_FALSE(document.visibleItems().at(0)->alerting());
    EXPECT_FALSE(document.alerting());
}

// Activating an item that has no link clears its alert without marking it visited.
TEST(Alerts, ActivatingAnAlertingItemWithoutLinkClearsItsAlert)
{
    TeskDocument document("a.tesk");
    document.alertRules().setAlertOnNew(true);
    document.addItem(delivered(document, { "A" }));
    TeskItem* item = document.visibleItems().at(0);
    ASSERT_TRUE(item->alerting());
    item->activate();
    EXPECT_FALSE(item->alerting());
    EXPECT_FALSE(item->visited());
}

// With three items, index 3 and index -1 are both ignored. Removing index 1 moves "b" to the
// removed list, and then index 0, now "a", is deleted.
TEST(RemoveItem, MovesToTheRemovedListOrDeletesAndIgnoresBadIndexes)
{
    TeskDocument document("a.tesk");
    for (const char* title : { "a", "b", "c" })
        document.addItem(delivered(document, { title }));
    document.removeItem(3, ItemRemoval::KeepRemoved);
    document.removeItem(-1, ItemRemoval::Permanently);
    EXPECT_EQ(document.visibleItems().count(), 3u);
    document.removeItem(1, ItemRemoval::KeepRemoved);
    document.removeItem(0, ItemRemoval::Permanently);
    EXPECT_EQ(titles(document.visibleItems()), (Titles { "c" }));
    EXPECT_EQ(titles(document.removedItems()), (Titles { "b" }));
    EXPECT_TRUE(document.removedItems().at(0)->removed());
}

// KeepRemoved appends the visible items after the already removed "a", giving a, b, c. Permanently
// then empties the removed list as well.
TEST(ClearItems, MovesEveryVisibleItemOrDeletesBothLists)
{
    TeskDocument document("a.tesk");
    for (const char* title : { "a", "b", "c" })
        document.addItem(delivered(document, { title }));
    document.removeItem(0, ItemRemoval::KeepRemoved);
    document.clearItems(ItemRemoval::KeepRemoved);
    EXPECT_EQ(document.visibleItems().count(), 0u);
    EXPECT_EQ(titles(document.removedItems()), (Titles { "a", "b", "c" }));
    document.clearItems(ItemRemoval::Permanently);
    EXPECT_EQ(document.removedItems().count(), 0u);
}

// The requested purge waits for the next purge call and moves every item that refresh did not
// deliver, here all but "c", which was re-delivered at Now + 60.
TEST(Purge, ARequestedPurgeMovesWhatTheRefreshDidNotDeliver)
{
    TeskDocument document("a.tesk");
    for (const char* title : { "a", "b", "c", "d", "e" })
        document.addItem(delivered(document, { title }));
    document.purge(Now, 1); // the refresh that delivered them ends
    document.requestPurge(ItemRemoval::KeepRemoved);
    document.addItem(delivered(document, { "c", {}, {}, Now + 60 }));
    document.purge(Now + 60, 1);
    EXPECT_EQ(titles(document.visibleItems()), (Titles { "c" }));
    EXPECT_EQ(titles(document.removedItems()), (Titles { "a", "b", "d", "e" }));

    // Only once: the next refresh purges nothing.
    document.purge(Now + 120, 1);
    EXPECT_EQ(document.visibleItems().count(), 1u);
}

// After the removal, the visible items are [b, c], so index 1 is "c", which is marked as not
// purgeable. The permanent purge deletes "b" from the visible list and "a" from the removed list,
// but spares "c".
TEST(Purge, APermanentPurgeDeletesFromBothListsButSparesWhatCannotPurge)
{
    TeskDocument document("a.tesk");
    for (const char* title : { "a", "b", "c" })
        document.addItem(delivered(document, { title }));
    document.removeItem(0, ItemRemoval::KeepRemoved);
    document.visibleItems().at(1)->setCanPurge(false);
    document.purge(Now, 1);
    document.requestPurge(ItemRemoval::Permanently);
    document.purge(Now + 60, 1);
    EXPECT_EQ(titles(document.visibleItems()), (Titles { "c" }));
    EXPECT_EQ(document.removedItems().count(), 0u);
}

// One ageing scenario: the day limit, the creation ages of one visible and one removed item, and
// whether each survives.
struct AgeingCase
{
    uint32_t days;
    int64_t visibleAge; // seconds before now; negative: in the future
    int64_t removedAge;
    bool visibleStays;
    bool removedStays;
};

void PrintTo(const AgeingCase& c, std::ostream* out)
{
    *out << c.days << " days, ages " << c.visibleAge << " and " << c.removedAge;
}

class Ageing : public testing::TestWithParam<AgeingCase>
{
};

// Ages are subtracted from Now, so a negative age puts creation in the future. The cast brings the
// result back to the uint32_t that creation uses.
TEST_P(Ageing, RemovesItemsNotDeliveredForTheAgeLimit)
{
    const AgeingCase& c = GetParam();
    TeskDocument document("a.tesk");
    document.addItem(delivered(document, { "visible", {}, {}, static_cast<uint32_t>(Now - c.visibleAge) }));
    document.addItem(
        delivered(document, { "removed", {}, {}, static_cast<uint32_t>(Now - c.removedAge), true }));
    document.purge(Now, c.days);
    EXPECT_EQ(document.visibleItems().count(), c.visibleStays ? 1u : 0u);
    uint32_t removedExpected = c.removedStays ? 1 : 0;
    EXPECT_EQ(document.removedItems().count(), removedExpected);
    for (TeskItem* item : document.removedItems().snapshot())
        EXPECT_EQ(item->title(), "removed");
}

// With a one-day limit, 25 hours goes and exactly 24 hours stays, so the limit is inclusive, while
// 24 hours plus one second goes; with two days, 25 hours stays. A creation 25 hours in the future
// is also dropped. Fourteen days plus one second goes at a limit of 14. A limit of 0 ages nothing
// out, even at 400 days.
INSTANTIATE_TEST_SUITE_P(Cases, Ageing,
    testing::Values(AgeingCase { 1, 25 * Hour, 0, false, true }, AgeingCase { 2, 25 * Hour, 0, true, true },
        AgeingCase { 1, 24 * Hour, 24 * Hour, true, true },
        AgeingCase { 1, 24 * Hour + 1, 24 * Hour + 1, false, false },
        AgeingCase { 1, -25 * int64_t(Hour), -25 * int64_t(Hour), false, false },
        AgeingCase { 14, 14 * 24 * Hour + 1, 15 * 24 * Hour, false, false },
        AgeingCase { 0, 400 * 24 * Hour, 400 * 24 * Hour, true, true }));

// The fresh flag is cleared on both the visible and the removed list.
TEST(Purge, ClearsTheFreshFlagOfEveryItemThatStays)
{
    TeskDocument document("a.tesk");
    document.addItem(delivered(document, { "a" }));
    document.addItem(delivered(document, { "b", {}, {}, Now, true }));
    document.purge(Now, 1);
    EXPECT_FALSE(document.visibleItems().at(0)->fresh());
    EXPECT_FALSE(document.removedItems().at(0)->fresh());
}

}

namespace {

// Builds a long note by repeating one sentence five times around the subject.
std::string description(const char* subject)
{
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += std::string("The ") + subject + " met at the harbour station to report on the winter storm. ";
    return text;
}

// "B" is added first, then "A" is put in front of it at 0, so the read-back covers both orders of
// insertion. The notes and the combined extra must come back exactly as they were set.
TEST(TeskItem, LongTextsOfADocumentReadBackWhateverItemCameFirstAndAfterAMerge)
{
    TeskDocument document("news.tesk");
    const std::string first = description("council");
    const std::string second = description("museum board");
    auto a = delivered(document, { "A" });
    a->setNote(first);
    auto b = delivered(document, { "B" });
    b->setNote(second);
    b->setExtra(first + second);
    document.addItem(std::move(b), 0);
    document.addItem(std::move(a), 0);
    ASSERT_EQ(document.visibleItems().count(), 2u);
    EXPECT_EQ(document.visibleItems().at(0)->note(), first);
    EXPECT_EQ(document.visibleItems().at(1)->note(), second);
    EXPECT_EQ(document.visibleItems().at(1)->extra(), first + second);

    // A copy delivered again brings a new description, taken over as it is kept.
    auto again = delivered(document, { "A" });
    again->setNote(second);
    // Position 0 adds nothing here: the title matches "A", the count stays two and the note is
    // replaced by the copy's.
    document.addItem(std::move(again), 0);
    ASSERT_EQ(document.visibleItems().count(), 2u);
    EXPECT_EQ(document.visibleItems().at(0)->note(), second);
}

}

namespace {

// Three items with long notes are appended, with position -1 putting each one at the end. The last
// item's link is then re-delivered unchanged and then changed.
TEST(TeskItem, LinksPackedWithTheDocumentsDictionaryReadBackAndClearVisitedWhenTheyChange)
{
    TeskDocument document("news.tesk");
    // The first item's link and description make the document's dictionary.
    for (int i = 0; i < 3; ++i) {
        auto item = delivered(document,
            { "Item " + std::to_string(i), "http://example.invalid/news/article/" + std::to_string(i) });
        item->setNote(description("council"));
        document.addItem(std::move(item), -1);
    }
    ASSERT_EQ(document.visibleItems().count(), 3u);
    // The pointer is kept across later addItem calls, so the test also depends on a merge updating
    // this same object in place.
    TeskItem* last = document.visibleItems().at(2);
    EXPECT_EQ(last->link(), "http://example.invalid/news/article/2");
    last->setVisited(true);

    struct Step
    {
        const char* link;
        bool visitedAfter;
    };
    const Step steps[] = { { "http://example.invalid/news/article/2", true },
        { "http://example.invalid/news/article/2?moved", false } };
    // The first step keeps the link and visited stays true; the second changes it and visited
    // clears. The title "Item 2" matches each time, so the count stays three.
    for (const Step& step : steps) {
        document.addItem(delivered(document, { "Item 2", std::string(step.link) }), 0);
        ASSERT_EQ(document.visibleItems().count(), 3u);
        EXPECT_EQ(last->link(), step.link);
        EXPECT_EQ(last->visited(), step.visitedAfter) << step.link;
    }
}

}
