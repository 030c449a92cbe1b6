/*
 * Exercises the Items object that a tesk script sees, through a scripted tesk with its own
 * document. Parameterized cases set out how addItem places, merges or refuses items, and how
 * delItem finds its target by index, text or item object. A third set covers how item fields read
 * and write. Other tests cover item objects that keep their identity across index changes and
 * garbage collection, and that turn detached once their item is deleted. The rest covers tile
 * image texts, purging and clearing, and click handlers run on the engine thread.
 */
#include "ScriptTestSupport.h"
#include "ScriptedTesk.h"

#include "docs/TeskItem.h"
#include "docs/TileView.h"
#include "script/TeskScriptRuntime.h"
#include "support/DocumentItems.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

// kind and value describe what addItem returns, and visible the titles after the call, in order.
struct AddCase
{
    const char* name;
    const char* call;
    ScriptValueKind kind;
    int32_t value;
    std::vector<std::string> visible;
};

// Lets the test framework print a case as its script call.
void PrintTo(const AddCase& add, std::ostream* out)
{
    *out << add.call;
}

class AddItem : public ::testing::TestWithParam<AddCase>
{
};

// Each case starts from the items "one" and "two".
TEST_P(AddItem, PlacesMergesOrRefuses)
{
    const AddCase& expected = GetParam();
    ScriptedTesk tesk;
    // The two starting items get indexes 0 and 1.
    ASSERT_EQ(tesk.integer("Items.addItem ('one')"), 0);
    ASSERT_EQ(tesk.integer("Items.addItem ('two')"), 1);
    ScriptValue result = tesk.run(expected.call);
    EXPECT_EQ(result.kind(), expected.kind);
    EXPECT_EQ(result.value(), expected.value);
    EXPECT_EQ(titles(tesk.document.visibleItems()), expected.visible);
    // Items.length must agree with the document's count of visible items.
    EXPECT_EQ(tesk.integer("Items.length"), static_cast<int32_t>(expected.visible.size()));
}

INSTANTIATE_TEST_SUITE_P(Forms, AddItem,
    ::testing::Values(AddCase { "TextOnlyAppends", "Items.addItem ('three')", ScriptValueKind::Integer, 2,
                          { "one", "two", "three" } },
        AddCase {
            "EqualTitleMerges", "Items.addItem ('two')", ScriptValueKind::Integer, 1, { "one", "two" } },
        AddCase { "NumberRefused", "Items.addItem (5)", ScriptValueKind::Boolean, 0, { "one", "two" } },
        AddCase { "NothingRefused", "Items.addItem ()", ScriptValueKind::Boolean, 0, { "one", "two" } },
        AddCase { "PositionInserts", "Items.addItem ('zero', undefined, undefined, 0)",
            ScriptValueKind::Integer, 0, { "zero", "one", "two" } },
        AddCase { "PositionBeyondTheEndAppends", "Items.addItem ('last', 'u', 'i', 2)",
            ScriptValueKind::Integer, 2, { "one", "two", "last" } },
        AddCase { "NegativePositionAppends", "Items.addItem ('last', 'u', 'i', -1)", ScriptValueKind::Integer,
            2, { "one", "two", "last" } },
        AddCase { "FractionalPositionAppends", "Items.addItem ('last', 'u', 'i', 0.5)",
            ScriptValueKind::Integer, 2, { "one", "two", "last" } },
        AddCase { "MarkupInTheTitleIsCleaned", "Items.addItem ('<b>bold</b> &amp;  more')",
            ScriptValueKind::Integer, 2, { "one", "two", "bold & more" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItemsObject, AddItemSetsLinkAndIdentityAndMarksTheItemFresh)
{
    ScriptedTesk tesk;
    EXPECT_EQ(tesk.integer("Items.addItem ('t', 'http://example.invalid/1', 'id-1')"), 0);
    // A link that is not a string is dropped, while the identity is still set.
    EXPECT_EQ(tesk.integer("Items.addItem ('t2', 7, 'id-2')"), 1);
    std::lock_guard lock(tesk.document.itemLock());
    TeskItem* first = tesk.document.visibleItems().at(0);
    EXPECT_EQ(first->link(), "http://example.invalid/1");
    EXPECT_EQ(first->iid(), "id-1");
    EXPECT_TRUE(first->fresh());
    TeskItem* second = tesk.document.visibleItems().at(1);
    EXPECT_FALSE(second->link());
    EXPECT_EQ(second->iid(), "id-2");
}

// answer is delItem's result; visible and removed are the titles in each list afterwards.
struct DeleteCase
{
    const char* name;
    const char* call;
    bool answer;
    std::vector<std::string> visible;
    std::vector<std::string> removed;
};

void PrintTo(const DeleteCase& del, std::ostream* out)
{
    *out << del.call;
}

class DelItem : public ::testing::TestWithParam<DeleteCase>
{
};

// Each case starts from the items "a", "b", "c".
TEST_P(DelItem, FindsTheItemOrAnswersFalse)
{
    const DeleteCase& expected = GetParam();
    ScriptedTesk tesk;
    tesk.run("Items.addItem ('a'); Items.addItem ('b'); Items.addItem ('c');");
    EXPECT_EQ(tesk.isTrue(expected.call), expected.answer);
    EXPECT_EQ(titles(tesk.document.visibleItems()), expected.visible);
    EXPECT_EQ(titles(tesk.document.removedItems()), expected.removed);
}

INSTANTIATE_TEST_SUITE_P(Forms, DelItem,
    ::testing::Values(DeleteCase { "IndexKeepsItRemoved", "Items.delItem (1)", true, { "a", "c" }, { "b" } },
        DeleteCase { "IndexPermanently", "Items.delItem (1, true)", true, { "a", "c" }, {} },
        DeleteCase { "NonBooleanFlagKeepsItRemoved", "Items.delItem (1, 1)", true, { "a", "c" }, { "b" } },
        DeleteCase { "IndexAtLength", "Items.delItem (Items.length)", false, { "a", "b", "c" }, {} },
        DeleteCase { "NegativeIndex", "Items.delItem (-1)", false, { "a", "b", "c" }, {} },
        DeleteCase { "MatchingText", "Items.delItem ('c')", true, { "a", "b" }, { "c" } },
        DeleteCase { "TextMatchingNothing", "Items.delItem ('z')", false, { "a", "b", "c" }, {} },
        DeleteCase { "ItemObjectPermanently", "Items.delItem (Items[0], true)", true, { "b", "c" }, {} },
        DeleteCase { "ItemObjectNoLongerCurrent",
            "var gone = Items[0]; Items.delItem (0); Items.delItem (gone)", false, { "b", "c" }, { "a" } },
        DeleteCase { "OtherObject", "Items.delItem (Prefs)", false, { "a", "b", "c" }, {} },
        DeleteCase { "Nothing", "Items.delItem ()", false, { "a", "b", "c" }, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItemsObject, AnItemDismissedOnceStaysDismissedWhenDeliveredAgain)
{
    ScriptedTesk tesk;
    tesk.run("Items.addItem ('first'); Items.addItem ('second'); Items.delItem (0);");
    // A removed item delivered again gets -1 and stays out of the visible list.
    EXPECT_EQ(tesk.integer("Items.addItem ('first')"), -1);
    EXPECT_EQ(titles(tesk.document.visibleItems()), std::vector<std::string> { "second" });
}

TEST(ItemsObject, ItemObjectsKeepTheirIdentityAcrossIndexChanges)
{
    ScriptedTesk tesk;
    tesk.run("Items.addItem ('a'); Items.addItem ('b');");
    // Reading the same index returns the very same object, and Items.item is that object here too.
    EXPECT_TRUE(tesk.isTrue("var b = Items[1]; Items.item === b && Items[1] === b && Items[0] !== b"));
    tesk.run("Items.addItem ('new', undefined, undefined, 0);");
    // After an insert at 0, the object moves with its item to index 2.
    EXPECT_TRUE(tesk.isTrue("Items[2] === b && b.text === 'b'"));
    TeskScriptRuntime::attachTo(tesk.document).context().collectGarbage(GarbageCollection::Forced);
    // Even after a forced collection, and with the script's own reference dropped, the same index
    // yields one object each time.
    EXPECT_TRUE(tesk.isTrue("b = null; Items[2].text === 'b' && Items[2] === Items[2]"));
    // Indexes past the end or below zero read as undefined.
    EXPECT_EQ(tesk.text("typeof Items[3]"), "undefined");
    EXPECT_EQ(tesk.text("typeof Items[-1]"), "undefined");
}

TEST(ItemsObject, AnItemObjectOfADeletedItemIsDetached)
{
    ScriptedTesk tesk;
    tesk.run("Items.addItem ('a', 'l', 'i'); var kept = Items[0];");
    EXPECT_TRUE(tesk.isTrue("Items.delItem (kept, true)"));
    // Every item field of a detached object reads undefined.
    EXPECT_TRUE(tesk.isTrue("kept.text === undefined && kept.url === undefined && kept.iid === undefined"
                            " && kept.note === undefined && kept.visited === undefined"));
    // A write to a detached object does not bring any item back.
    EXPECT_TRUE(tesk.isTrue("kept.text = 'changed'; Items.length === 0"));
    // The engine's own value: what the script wrote.
    EXPECT_EQ(tesk.text("kept.text"), "changed");
    TeskScriptRuntime::attachTo(tesk.document).context().collectGarbage(GarbageCollection::Forced);
    // New items get fresh objects that do not clash with the dropped detached one.
    EXPECT_TRUE(tesk.isTrue("kept = null; Items.addItem ('b'); Items[0].text === 'b'"));
}

TEST(ItemsObject, ItemsDeletedByTheDocumentDetachTheirObjects)
{
    ScriptedTesk tesk;
    tesk.run("Items.addItem ('a'); Items.addItem ('b'); var a = Items[0], b = Items[1];");
    // Clearing from the document side, not the script, detaches the script's objects as well.
    tesk.document.clearItems(ItemRemoval::Permanently);
    EXPECT_TRUE(tesk.isTrue("a.text === undefined && b.text === undefined && Items.length === 0"));
}

struct FieldCase
{
    const char* name;
    const char* script;
    const char* expected;
};

void PrintTo(const FieldCase& field, std::ostream* out)
{
    *out << field.script;
}

class ItemField : public ::testing::TestWithParam<FieldCase>
{
};

// Each case starts from one item "title" without link, and `it` is its object.
TEST_P(ItemField, ReadsAndWritesTheItem)
{
    const FieldCase& expected = GetParam();
    ScriptedTesk tesk;
    tesk.run("Items.addItem ('title'); var it = Items[0];");
    EXPECT_EQ(tesk.text(expected.script), expected.expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, ItemField,
    ::testing::Values(FieldCase { "Text", "it.text", "title" },
        FieldCase { "MissingLinkIsUndefined", "typeof it.url", "undefined" },
        FieldCase { "TextWritten", "it.text = 'new &amp; improved'; it.text", "new & improved" },
        FieldCase { "Url", "it.url = 'http://x.invalid/'; it.url", "http://x.invalid/" },
        FieldCase { "Iid", "it.iid = '7'; it.iid", "7" },
        FieldCase { "Extra", "it.extra = 'e'; it.extra", "e" },
        FieldCase { "Note", "it.note = 'line\\nline'; it.note", "line\nline" },
        FieldCase { "WrongKindChangesNothing", "it.text = 5; it.text", "title" },
        FieldCase {
            "Visited", "var was = it.visited; it.visited = true; was + ' ' + it.visited", "false true" },
        FieldCase { "HiddenNumberIgnored", "it.hidden = 1; String (it.hidden)", "false" },
        FieldCase { "Hidden", "it.hidden = true; String (it.hidden)", "true" },
        FieldCase {
            "CanPurge", "var was = it.canpurge; it.canpurge = false; was + ' ' + it.canpurge", "true false" },
        FieldCase { "Alerting", "it.alerting = true; it.alerting + ' ' + alerting", "true true" },
        FieldCase { "OtherNamesAreOrdinary", "it.mine = 3; it.mine * 2", "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItemsObject, TileImagesAndTheirAlternativeTexts)
{
    ScriptedTesk tesk;
    // With no override text set, Items.B reads as empty.
    EXPECT_EQ(tesk.text("Items.B"), "");
    EXPECT_EQ(tesk.text("Items.A = 'AB'; Items.A"), "AB");
    // Setting Items.A stores override text for the tile's image slot A in the document.
    EXPECT_EQ(tesk.document.pictures().overrideText(IconSlotId::A), "AB");
    EXPECT_EQ(tesk.text("Items.A = 5; Items.A"), "AB");
    EXPECT_EQ(tesk.text("Items.B = 'ABCDE'; Items.B"), "ABCDE");

    tesk.run("Items.addItem ('x'); Items.addItem ('y'); Items.addItem ('z'); Items[1].visited = true;");
    // The default altB counts the items and the unvisited ones: 3 items, one visited, so 2
    // unvisited.
    EXPECT_EQ(tesk.text("Items.altB"), "3 items [2 unvisited]");
    EXPECT_EQ(tesk.text("Items.altA"), tesk.document.title());
    EXPECT_EQ(tesk.text("Items.altA = 'about'; Items.altA"), "about");
    EXPECT_EQ(tesk.document.pictures().infoText(IconSlotId::A), "about");
    EXPECT_EQ(tesk.text("Items.altB = 'badge'; Items.altB"), "badge");
    // Writing a non-string to altB goes back to the computed default.
    EXPECT_EQ(tesk.text("Items.altB = 0; Items.altB"), "3 items [2 unvisited]");
}

TEST(ItemsObject, PurgeAndClear)
{
    ScriptedTesk tesk;
    tesk.run("Items.addItem ('kept'); Items.addItem ('stale'); Items.addItem ('fixed'); Items[2].canpurge = "
             "false;");
    uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    // The first purge runs before 'kept' is delivered again. The second, after purgeItems, removes
    // 'stale'; 'fixed' stays because its canpurge is false.
    tesk.document.purge(now, 0);
    tesk.run("Items.addItem ('kept');");
    EXPECT_TRUE(tesk.isTrue("Items.purgeItems ()"));
    tesk.document.purge(now, 0);
    EXPECT_EQ(titles(tesk.document.visibleItems()), (std::vector<std::string> { "kept", "fixed" }));
    EXPECT_EQ(titles(tesk.document.removedItems()), std::vector<std::string> { "stale" });

    // clearItems moves the two visible items to the removed list beside 'stale', 3 in all; with
    // true it also empties that list.
    EXPECT_TRUE(tesk.isTrue("Items.clearItems ()"));
    EXPECT_TRUE(tesk.document.visibleItems().count() == 0);
    EXPECT_EQ(tesk.document.removedItems().count(), 3u);
    EXPECT_TRUE(tesk.isTrue("Items.clearItems (true)"));
    EXPECT_EQ(tesk.document.removedItems().count(), 0u);
}

TEST(ItemsObject, AClickRunsTheItemsHandlerOnTheEngineThreadWithoutWaiting)
{
    ScriptedTesk tesk;
    tesk.run("Items.addItem ('first'); Items.addItem ('second'); var clicks = [];"
             "Items[0].onClick = function () { clicks.push (this.text); };"
             "Items[1].onClick = \"clicks.push ('evaluated')\";");
    TeskItem* first = tesk.document.visibleItems().at(0);
    TeskItem* second = tesk.document.visibleItems().at(1);
    // The items are activated from another thread, and activate does not wait for the handlers.
    std::thread ticker([&] {
        first->activate();
        second->activate();
    });
    ticker.join();
    // A function handler runs with this bound to the item's object; a string handler is evaluated.
    // Both run on the engine thread, so the test polls for the result.
    EXPECT_TRUE(eventually([&] { return tesk.text("clicks.join (',')") == "first,evaluated"; }));
}

TEST(ItemsObject, AClickOnAnItemWithoutHandlerOrObjectDoesNothing)
{
    ScriptedTesk tesk;
    // One handler is a number and the other item has no handler, so both activations must do
    // nothing.
    tesk.run("Items.addItem ('first'); Items.addItem ('second'); Items[0].onClick = 5;");
    tesk.document.visibleItems().at(0)->activate();
    tesk.document.visibleItems().at(1)->activate();
    EXPECT_EQ(tesk.integer("Items.length"), 2);
}

}
