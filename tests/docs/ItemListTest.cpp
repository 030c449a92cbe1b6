/*
 * Checks that the document's indexed item list finds, for a delivered item, the same first match
 * as a plain walk over the visible list and then the removed list, and that it deletes each item
 * only when it leaves for good. A seeded random test runs mixed document operations over a 25-key
 * space and compares every probe with walkFirstMatch after each step. Parameterized cases pin
 * single first-match rules, and ownership cases count deletions through a handler attached to the
 * first item. Each check builds its own TeskDocument; probes are made with makeItem but never
 * added, so they do not change the lists.
 */
#include "docs/ItemList.h"
#include "docs/ItemClickHandler.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Fixed base timestamp; the tests add to it per step, so an item's creation tells which step made
// it.
constexpr uint32_t Now = 1'700'000'000;

// An absent field means its setter is never called, which differs from an empty string; the cases
// show that an empty iid still matches like no iid.
struct Keys
{
    std::optional<std::string> title;
    std::optional<std::string> iid;
};

// Builds an item tied to the document but not yet in either list; the title goes through
// setTitleAsRead, whereas later renames use setTitle.
std::unique_ptr<TeskItem> makeItem(TeskDocument& document, const Keys& keys, uint32_t creation, bool removed = false)
{
    auto item = std::make_unique<TeskItem>(document, creation);
    if (keys.title)
        item->setTitleAsRead(*keys.title);
    if (keys.iid)
        item->setIid(*keys.iid);
    if (removed)
        item->setRemoved(true);
    // Every item starts fresh; the purge ownership cases rely on a first purge leaving such items
    // in place.
    item->setFresh(true);
    return item;
}

// The first-match rule as a plain walk: the visible list in order, then the removed list.
ItemList::Match walkFirstMatch(const TeskDocument& document, const TeskItem& delivered)
{
    // Positions in this snapshot are the visible indexes the index must report; a match in the
    // removed list reports -1 instead.
    const std::vector<TeskItem*> visible = document.visibleItems().snapshot();
    for (size_t i = 0; i < visible.size(); ++i) {
        // Any result other than Different counts, so the earliest item in list order wins,
        // whatever kind of match it is.
        if (visible[i]->compare(delivered) != ItemMatch::Different)
            return { visible[i], static_cast<int>(i) };
    }
    for (TeskItem* item : document.removedItems().snapshot()) {
        if (item->compare(delivered) != ItemMatch::Different)
            return { item, -1 };
    }
    // The default Match stands for no match and is compared field by field with the index's own
    // no-match answer.
    return {};
}

// Every probe over the key space finds what the plain walk finds.
void expectIndexAgreesWithWalk(TeskDocument& document, const std::vector<Keys>& keySpace, const std::string& step)
{
    for (const Keys& keys : keySpace) {
        // The probe dies at the end of each iteration and is never added, so probing cannot change
        // the document.
        std::unique_ptr<TeskItem> probe = makeItem(document, keys, Now);
        const ItemList::Match indexed = document.items().firstMatch(*probe);
        const ItemList::Match walked = walkFirstMatch(document, *probe);
        // Both the matched item and its visible index must agree, so an index that finds the right
        // item at a stale position still fails.
        ASSERT_EQ(indexed.item, walked.item) << step << "; probe title " << keys.title.value_or("(none)")
                                             << ", iid " << keys.iid.value_or("(none)");
        ASSERT_EQ(indexed.visibleIndex, walked.visibleIndex) << step;
    }
}

// Five titles times five iids give 25 keys, including absent and empty ones, so duplicates and
// collisions are frequent.
std::vector<Keys> keySpace()
{
    const std::vector<std::optional<std::string>> titles { std::nullopt, "", "alpha", "beta", "gamma" };
    const std::vector<std::optional<std::string>> iids { std::nullopt, "", "1", "2", "3" };
    std::vector<Keys> space;
    for (const auto& title : titles) {
        for (const auto& iid : iids)
            space.push_back({ title, iid });
    }
    return space;
}

// Random sequences of adds, restores, renames, removals, clears and purges over a small key space,
// so that duplicates and collisions are common. After every step the indexed list answers every
// probe exactly as the plain walk does, and an add merges into the item the walk names.
TEST(ItemList, AgreesWithAPlainFirstMatchWalkOverRandomSequences)
{
    const std::vector<Keys> space = keySpace();
    // Forty seeds of 150 steps each; seeding mt19937 with the step's seed makes each failure
    // reproducible from the "seed, step" text.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        // Takes random() modulo count, so count must be non-zero; callers add a constant or check
        // that the lists are not empty first.
        auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
        TeskDocument document("model.tesk");
        uint32_t clock = Now;
        for (int step = 0; step < 150; ++step) {
            const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(step);
            ++clock;
            // Of the 20 values, 0–8 add, 9–10 restore, 11–14 rename, 15–16 remove and 17–18
            // refresh-and-purge. For 19, a clear happens one time in four. With no items, 11–14
            // fall through to a removal on the empty document.
            const size_t operation = pick(20);
            const uint32_t visibleCount = document.visibleItems().count();
            const uint32_t removedCount = document.removedItems().count();
            if (operation < 9) {
                // One add in six delivers an item that is already removed.
                std::unique_ptr<TeskItem> item = makeItem(document, space[pick(space.size())], clock, pick(6) == 0);
                // The walk runs before the add, because the add changes the lists it reads.
                const ItemList::Match expected = walkFirstMatch(document, *item);
                // Read before the move, because item is empty afterwards.
                const bool goesRemoved = item->removed();
                // Ranges from -1 to visibleCount + 1, so positions below and past the end are both
                // tried.
                const int position = static_cast<int>(pick(visibleCount + 3)) - 1;
                // addItem returns the item's visible index, or -1 when it ends up in the removed
                // list.
                const int answer = document.addItem(std::move(item), position);
                if (expected.item) {
                    // When a match exists the add merges: it answers with the match's index (which
                    // is -1 for a removed match), the existing item takes the new creation time,
                    // and the total count does not change.
                    ASSERT_EQ(answer, expected.visibleIndex) << where;
                    ASSERT_EQ(expected.item->creation(), clock) << where << ": merged into another item";
                    ASSERT_EQ(document.visibleItems().count() + document.removedItems().count(),
                        visibleCount + removedCount)
                        << where;
                } else if (goesRemoved) {
                    // An unmatched removed item is appended at the end of the removed list, and
                    // the answer is -1.
                    ASSERT_EQ(answer, -1) << where;
                    ASSERT_EQ(document.removedItems().at(removedCount)->creation(), clock) << where;
                } else {
                    // An out-of-range position appends. With 3 visible items, position -1, 3 or 4
                    // gives 3, while position 1 inserts at 1.
                    const int expectedIndex
                        = position < 0 || static_cast<uint32_t>(position) >= visibleCount ? int(visibleCount) : position;
                    ASSERT_EQ(answer, expectedIndex) << where;
                    ASSERT_EQ(document.visibleItems().at(static_cast<uint32_t>(answer))->creation(), clock) << where;
                }
            } else if (operation < 11) {
                // Restored items are not merged: duplicates arise here.
                document.restoreItem(makeItem(document, space[pick(space.size())], clock, pick(3) == 0));
            } else if (operation < 15 && visibleCount + removedCount > 0) {
                // A script renames a known item.
                const size_t which = pick(visibleCount + removedCount);
                // which counts across both lists: below visibleCount it indexes the visible list,
                // otherwise the removed list at which - visibleCount.
                TeskItem* item = which < visibleCount ? document.visibleItems().at(uint32_t(which))
                                                      : document.removedItems().at(uint32_t(which - visibleCount));
                const Keys& keys = space[pick(space.size())];
                // Half the time the title is renamed if the key has one; otherwise the iid is, if
                // present. A key with neither leaves the item unchanged.
                if (pick(2) == 0 && keys.title)
                    item->setTitle(*keys.title);
                else if (keys.iid)
                    item->setIid(*keys.iid);
            } else if (operation < 17) {
                // Ranges from -1 to visibleCount, so removal must tolerate an index outside the
                // list.
                const int index = static_cast<int>(pick(visibleCount + 2)) - 1;
                document.removeItem(index, pick(2) ? ItemRemoval::Permanently : ItemRemoval::KeepRemoved);
            } else if (operation < 19) {
                // Some items stop being fresh or purgeable, some age; then a refresh ends.
                for (TeskItem* item : document.visibleItems().snapshot()) {
                    // Randomizes freshness and purgeability, and sometimes backdates creation by
                    // three days (3 * 86400 seconds).
                    item->setFresh(pick(2) == 0);
                    item->setCanPurge(pick(3) != 0);
                    if (pick(8) == 0)
                        item->setCreation(clock - 3 * 86400);
                }
                // A purge request comes only half the time, but purge runs every time, with an age
                // limit of 0, 1 or 2.
                if (pick(2))
                    document.requestPurge(pick(2) ? ItemRemoval::Permanently : ItemRemoval::KeepRemoved);
                document.purge(clock, static_cast<uint32_t>(pick(3)));
            } else if (pick(4) == 0) {
                // Reached for one value in 20 with a 1-in-4 chance, so documents are seldom
                // emptied.
                document.clearItems(pick(2) ? ItemRemoval::Permanently : ItemRemoval::KeepRemoved);
            }
            // All 25 keys are probed after every step, whatever the step did.
            expectIndexAgreesWithWalk(document, space, where);
            // Every item, visible or removed, must be in the index exactly as many times as the
            // lists hold it.
            ASSERT_EQ(document.items().size(), document.visibleItems().count() + document.removedItems().count())
                << where;
        }
    }
}

// What a step does to the document before the probe.
struct Step
{
    // RenameTitle and RenameIid read their new value from keys, so that field must be present.
    enum Kind { Add, Restore, RenameTitle, RenameIid, RemoveVisible, DeleteVisible } kind;
    Keys keys {};
    int index { -1 }; // the item a rename or removal is about (visible index), or an add's position
    // When set on Add, the item arrives already removed.
    bool removed { false };
};

// One first-match scenario: steps build the document, then the probe is checked both against the
// expectation and against the plain walk.
struct FirstMatchCase
{
    const char* name;
    std::vector<Step> steps;
    Keys probe;
    // The probe's expected match: its visible index, or -1 with `inRemoved`, or no match.
    bool found;
    int visibleIndex;
    bool inRemoved;
};

// gtest calls this to print the parameter, so failures show the case name.
void PrintTo(const FirstMatchCase& c, std::ostream* out)
{
    *out << c.name;
}

class ItemListFirstMatch : public ::testing::TestWithParam<FirstMatchCase>
{ };

TEST_P(ItemListFirstMatch, FindsTheFirstMatchingItem)
{
    const FirstMatchCase& c = GetParam();
    TeskDocument document("cases.tesk");
    uint32_t clock = Now;
    for (const Step& step : c.steps) {
        ++clock;
        // The target is looked up at the step's index before the step runs; an index of -1 leaves
        // it null.
        TeskItem* target = step.index >= 0 ? document.visibleItems().at(uint32_t(step.index)) : nullptr;
        switch (step.kind) {
        case Step::Add:
            document.addItem(makeItem(document, step.keys, clock, step.removed), step.index);
            break;
        case Step::Restore:
            document.restoreItem(makeItem(document, step.keys, clock, step.removed));
            break;
        case Step::RenameTitle:
            ASSERT_NE(target, nullptr);
            target->setTitle(*step.keys.title);
            break;
        case Step::RenameIid:
            ASSERT_NE(target, nullptr);
            target->setIid(*step.keys.iid);
            break;
        case Step::RemoveVisible:
            document.removeItem(step.index, ItemRemoval::KeepRemoved);
            break;
        case Step::DeleteVisible:
            document.removeItem(step.index, ItemRemoval::Permanently);
            break;
        }
    }
    // The probe's creation is later than every step's.
    std::unique_ptr<TeskItem> probe = makeItem(document, c.probe, clock + 1);
    const ItemList::Match match = document.items().firstMatch(*probe);
    ASSERT_EQ(match.item != nullptr, c.found);
    // The index must also agree with the plain walk, not only with the expected values.
    EXPECT_EQ(match.item, walkFirstMatch(document, *probe).item);
    if (c.found) {
        EXPECT_EQ(match.visibleIndex, c.visibleIndex);
        // contains tells whether the match came from the removed list.
        EXPECT_EQ(document.removedItems().contains(match.item), c.inRemoved);
    }
}

const Keys A { "A", std::nullopt };
const Keys B { "B", std::nullopt };
// Has title "A" and iid "7", so it matches only by iid: it misses a plain "A" and matches "Z" with
// iid "7".
const Keys Iid7 { "A", "7" };

// Traces: in the "inserted before" case, the lists go A,B then C,A,B, and the rename makes index 0
// an A ahead of the restored one. In "indexes after a removal", B,C,A becomes C,A, so A is found
// at 1.
INSTANTIATE_TEST_SUITE_P(Cases, ItemListFirstMatch,
    ::testing::Values(
        FirstMatchCase { "title match", { { Step::Add, B }, { Step::Add, A } }, A, true, 1, false },
        FirstMatchCase { "no match", { { Step::Add, A } }, B, false, -1, false },
        FirstMatchCase { "an item with an iid never equals one without", { { Step::Add, A } }, Iid7, false, -1, false },
        FirstMatchCase { "an empty iid counts as none", { { Step::Add, { "A", "" } } }, A, true, 0, false },
        FirstMatchCase { "same iid, other title", { { Step::Add, Iid7 } }, { "Z", "7" }, true, 0, false },
        FirstMatchCase { "of two restored duplicates the first",
            { { Step::Restore, B }, { Step::Restore, A }, { Step::Restore, A } }, A, true, 1, false },
        FirstMatchCase { "a duplicate inserted before the first becomes the first",
            { { Step::Restore, A }, { Step::Restore, B }, { Step::Add, { "C", std::nullopt }, 0 },
                { Step::RenameTitle, A, 0 } },
            A, true, 0, false },
        FirstMatchCase { "renaming the first duplicate leaves the second",
            { { Step::Restore, A }, { Step::Restore, A }, { Step::RenameTitle, B, 0 } }, A, true, 1, false },
        FirstMatchCase { "a renamed item is found by its new title",
            { { Step::Add, B }, { Step::RenameTitle, A, 0 } }, A, true, 0, false },
        FirstMatchCase { "giving an item an iid takes it out of the titles",
            { { Step::Add, A }, { Step::RenameIid, { std::nullopt, "9" }, 0 } }, A, false, -1, false },
        FirstMatchCase { "a visible item comes before a removed one",
            { { Step::Add, A, -1, true }, { Step::Add, B }, { Step::RenameTitle, A, 0 } }, A, true, 0, false },
        FirstMatchCase { "a removed item is found when no visible one matches",
            { { Step::Add, A }, { Step::Add, B }, { Step::RemoveVisible, {}, 0 } }, A, true, -1, true },
        FirstMatchCase { "a deleted item is gone from the index",
            { { Step::Add, A }, { Step::DeleteVisible, {}, 0 } }, A, false, -1, false },
        FirstMatchCase { "indexes after a removal move down",
            { { Step::Add, B }, { Step::Add, { "C", std::nullopt } }, { Step::Add, A }, { Step::DeleteVisible, {}, 0 } },
            A, true, 1, false }));

// Items restored from a state entry are indexed: a refresh that delivers them again merges.
TEST(ItemList, RestoredItemsMergeWhenDeliveredAgain)
{
    // Fifty restored items with distinct titles, none merged on restore.
    TeskDocument document("restored.tesk");
    for (int i = 0; i < 50; ++i)
        document.restoreItem(makeItem(document, { "title " + std::to_string(i), std::nullopt }, Now));
    // Re-adding each title in reverse order returns its original index, and the count stays at 50,
    // so every add merged instead of appending.
    for (int i = 49; i >= 0; --i)
        EXPECT_EQ(document.addItem(makeItem(document, { "title " + std::to_string(i), std::nullopt }, Now + 5)), i);
    EXPECT_EQ(document.visibleItems().count(), 50u);
}

// Counts the deletions of the item it is attached to.
struct DeletionCounter final : ItemClickHandler
{
    int deletions { 0 };
    void itemClicked() override { }
    void itemDeleted() override { ++deletions; }
};

struct OwnershipCase
{
    const char* name;
    // Runs after items "a" (visible index 0) and "b" have been added.
    std::function<void(TeskDocument&)> act;
    int deletions; // of the first item, "a", which the case acts on
    // Expected list counts after act, checked while the document still exists.
    uint32_t visible;
    uint32_t removed;
};

void PrintTo(const OwnershipCase& c, std::ostream* out)
{
    *out << c.name;
}

class ItemListOwnership : public testing::TestWithParam<OwnershipCase>
{
};

// The list owns its items: one that leaves for good is deleted exactly once, one that only moves
// between the lists or stays is not deleted, and the list goes on holding the others.
TEST_P(ItemListOwnership, DeletesAnItemOnceWhenItLeavesForGoodAndNeverWhenItMoves)
{
    const OwnershipCase& c = GetParam();
    // Declared outside the document's scope so it can still be read after the document is
    // destroyed.
    DeletionCounter counter;
    {
        TeskDocument document("owned.tesk");
        std::unique_ptr<TeskItem> first = makeItem(document, { "a", std::nullopt }, Now);
        // Only "a" carries the counter, so deletions of "b" are not counted.
        first->setScriptItem(&counter);
        document.addItem(std::move(first));
        document.addItem(makeItem(document, { "b", std::nullopt }, Now));
        c.act(document);
        // Checked before the document goes, so a deletion caused by act is told apart from one at
        // teardown.
        EXPECT_EQ(counter.deletions, c.deletions);
        EXPECT_EQ(document.visibleItems().count(), c.visible);
        EXPECT_EQ(document.removedItems().count(), c.removed);
    }
    // Whatever the list still held went with the document, once.
    EXPECT_EQ(counter.deletions, 1);
}

// Both items share creation Now. An hour later with limit 1 keeps both; two days later with limit
// 1 removes both for good, deleting "a" once.
INSTANTIATE_TEST_SUITE_P(Cases, ItemListOwnership,
    testing::Values(OwnershipCase { "kept", [](TeskDocument&) {}, 0, 2, 0 },
        OwnershipCase { "removed, kept in the removed list",
            [](TeskDocument& d) { d.removeItem(0, ItemRemoval::KeepRemoved); }, 0, 1, 1 },
        OwnershipCase {
            "removed for good", [](TeskDocument& d) { d.removeItem(0, ItemRemoval::Permanently); }, 1, 1, 0 },
        OwnershipCase { "cleared into the removed list",
            [](TeskDocument& d) { d.clearItems(ItemRemoval::KeepRemoved); }, 0, 0, 2 },
        OwnershipCase {
            "cleared for good", [](TeskDocument& d) { d.clearItems(ItemRemoval::Permanently); }, 1, 0, 0 },
        OwnershipCase { "removed, then cleared for good",
            [](TeskDocument& d) {
                d.removeItem(0, ItemRemoval::KeepRemoved);
                d.clearItems(ItemRemoval::Permanently);
            },
            1, 0, 0 },
        OwnershipCase { "purged for good",
            [](TeskDocument& d) {
                d.requestPurge(ItemRemoval::Permanently);
                d.purge(Now, 0); // both are still fresh: nothing goes
                // The second request and purge must take both items, as the expected counts of
                // zero show.
                d.requestPurge(ItemRemoval::Permanently);
                d.purge(Now, 0);
            },
            1, 0, 0 },
        OwnershipCase { "purged into the removed list",
            [](TeskDocument& d) {
                d.requestPurge(ItemRemoval::KeepRemoved);
                d.purge(Now, 0);
                d.requestPurge(ItemRemoval::KeepRemoved);
                d.purge(Now, 0);
            },
            0, 0, 2 },
        OwnershipCase {
            "younger than the age limit", [](TeskDocument& d) { d.purge(Now + 3600, 1); }, 0, 2, 0 },
        OwnershipCase { "aged out", [](TeskDocument& d) { d.purge(Now + 2 * 86400, 1); }, 1, 0, 0 },
        OwnershipCase { "removed, then aged out of the removed list",
            [](TeskDocument& d) {
                d.removeItem(0, ItemRemoval::KeepRemoved);
                // An item waiting in the removed list ages out too and is deleted there once.
                d.purge(Now + 2 * 86400, 1);
            },
            1, 0, 0 },
        OwnershipCase { "merged with a copy delivered again",
            [](TeskDocument& d) {
                // The delivered copy merges into "a" without deleting it, and both lists keep
                // their counts.
                d.addItem(makeItem(d, { "a", std::nullopt }, Now + 5));
            },
            0, 2, 0 }));

}
