/*
 * Tests TeskFoodReader::read, which parses an RSS, Atom or teskfood document into TeskItems of a
 * TeskDocument. Parameterized tables give a document and the visible items expected after reading
 * it, compared as title, link, iid, note and extra strings. Further tests cover the item cap, the
 * order and freshness of delivered items, the purge and ticon elements, keyword alerts and the
 * time spent on hostile input. Each read of the document's item lists is made under its item lock.
 */
#include "net/TeskFoodReader.h"

#include <gtest/gtest.h>

#include <ctime>
#include <mutex>

#include "core/Lock.h"
#include "docs/KeywordList.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"

namespace {

// An item as the tests compare it; "-" stands for an absent text.
struct Expected
{
    std::string title;
    std::string link;
    // Only the last three fields default to "-", so a row naming just a title and a link expects
    // no iid, note or extra.
    std::string iid = "-";
    std::string note = "-";
    std::string extra = "-";

    // The defaulted comparison lets EXPECT_EQ compare whole item vectors; the stream operator
    // below prints them when they differ.
    bool operator==(const Expected&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Expected& item)
{
    return stream << "{" << item.title << " | " << item.link << " | iid " << item.iid << " | note "
                  << item.note << " | extra " << item.extra << "}";
}

// Copies the visible items into comparable values while holding the item lock, mapping each absent
// field to "-".
std::vector<Expected> visible(const TeskDocument& document)
{
    std::vector<Expected> items;
    std::lock_guard guard(document.itemLock());
    for (uint32_t i = 0; i < document.visibleItems().count(); ++i) {
        const TeskItem* item = document.visibleItems().at(i);
        items.push_back({ item->title().value_or("-"), item->link().value_or("-"), item->iid().value_or("-"),
            item->note().value_or("-"), item->extra().value_or("-") });
    }
    return items;
}

struct FeedCase
{
    const char* name;
    const char* document;
    std::vector<Expected> items;
};

void PrintTo(const FeedCase& c, std::ostream* os)
{
    *os << c.name;
}


class TeskFoodTable : public testing::TestWithParam<FeedCase>
{
};

TEST_P(TeskFoodTable, ReadsTheItems)
{
    TeskDocument document("feed.tesk");
    TeskFoodReader::read(document, GetParam().document);
    EXPECT_EQ(visible(document), GetParam().items);
}

// These rows show several rules. A blank, empty or self-closing title falls back to the
// description, and an item with neither is dropped. Entities and CDATA are decoded, tags stripped
// and whitespace folded. A missing end tag stops reading, keeping only the items before it. In
// teskfood documents iid, note and extra are read: a note replaces the description, an empty note
// removes it and a self-closing one leaves it. Items with equal titles merge, and the later link
// wins.
const FeedCase feedCases[] = {
    { "RssItemsGiveTextLinkAndNote",
        "<rss><channel><title>Channel</title>"
        "<item><title>One</title><link>http://a.test/1</link><description>First</description></item>"
        "<item><title>Two</title><link>http://a.test/2</link><description>Second</description></item>"
        "<item><title>Three</title><link>http://a.test/3</link><description>Third</description></item>"
        "</channel></rss>",
        { { "One", "http://a.test/1", "-", "First" }, { "Two", "http://a.test/2", "-", "Second" },
            { "Three", "http://a.test/3", "-", "Third" } } },
    { "FieldsAreCleaned",
        "<item><title><![CDATA[Fish &amp; Chips]]></title><link> http://a.test/?a=1&amp;b=2 </link>"
        "<description>&lt;b&gt;Bold&lt;/b&gt;\r\n  text</description></item>",
        { { "Fish & Chips", "http://a.test/?a=1&b=2", "-", "Bold text" } } },
    { "SelfClosingTitleUsesTheDescription",
        "<item><title/><link>l</link><description>From description</description></item>",
        { { "From description", "l" } } },
    { "EmptyTitleUsesTheDescription", "<item><title></title><description>Described</description></item>",
        { { "Described", "" } } },
    { "BlankTitleUsesTheDescription", "<item><title>  </title><description>Described</description></item>",
        { { "Described", "" } } },
    { "TitleAfterTheItemEndIsNotItsOwn",
        "<item><description>Mine</description></item><item><title>Next</title></item>",
        { { "Mine", "" }, { "Next", "" } } },
    { "ItemWithoutTitleOrDescriptionIsSkipped", "<item><link>x</link></item><item><title>Kept</title></item>",
        { { "Kept", "" } } },
    { "MissingLinkGivesTheEmptyLink", "<item><title>No link</title></item>", { { "No link", "" } } },
    { "SelfClosingLinkIsAbsent", "<item><title>T</title><link href=\"x\"/></item>", { { "T", "" } } },
    { "MissingItemEndStopsReading", "<item><title>Done</title></item><item><title>Open</title>",
        { { "Done", "" } } },
    { "TitleWithoutEndStopsTheWholeDocument",
        "<item><title>Good</title></item><item><description>D</description><title>Broken</item>"
        "<item><description>Never</description></item>",
        { { "Good", "" } } },
    { "RssIgnoresTheTeskFoodFields",
        "<item iid=\"7\"><title>T</title><note>N</note><extra>E</extra><description>D</description></item>",
        { { "T", "", "-", "D" } } },
    { "TeskFoodReadsIidNoteAndExtra",
        "<teskfood><item iid=\"a1\"><title>T</title><link>L</link><description>D</description>"
        "<note>The note</note><extra>More</extra></item></teskfood>",
        { { "T", "L", "a1", "The note", "More" } } },
    { "TeskFoodNoteReplacesTheDescription",
        "<teskfood><item><title>T</title><description>D</description><note>N</note></item>",
        { { "T", "", "-", "N" } } },
    { "PresentButEmptyNoteRemovesTheNote",
        "<teskfood><item><title>T</title><description>D</description><note></note></item>", { { "T", "" } } },
    { "SelfClosingNoteLeavesTheDescription",
        "<teskfood><item><title>T</title><description>D</description><note/></item>",
        { { "T", "", "-", "D" } } },
    { "IdentifierForms",
        "<teskfood><item iid='x1'><title>Single</title></item><item iid=\"x 2 \"><title>Double</title></item>"
        "<item iid=x3><title>Bare</title></item><item iid=x4\t><title>Tab</title></item></teskfood>",
        { { "Single", "", "x1" }, { "Double", "", "x 2" }, { "Bare", "", "x3" }, { "Tab", "", "x4" } } },
    { "QuotedIdentifierWithoutClosingQuoteIsAbsent",
        "<teskfood><item iid=\"open><title>T</title></item><item><title>U\"</title></item></teskfood>",
        { { "T", "" }, { "U\"", "" } } },
    { "ItemsInEveryDocumentOrder",
        "<item><title>B</title></item><item><title>A</title></item><item><title>C</title></item>",
        { { "B", "" }, { "A", "" }, { "C", "" } } },
    { "EqualTitlesMergeIntoOneItem",
        "<item><title>Same</title><link>1</link></item><item><title>Same</title><link>2</link></item>",
        { { "Same", "2" } } },
    { "EmptyDocument", "", {} },
    { "NoItems", "<html><body>nothing here</body></html>", {} },
};

// Each row becomes a test named after it, under the Feeds prefix.
INSTANTIATE_TEST_SUITE_P(Feeds, TeskFoodTable, testing::ValuesIn(feedCases),
    [](const testing::TestParamInfo<FeedCase>& info) { return std::string(info.param.name); });

// An entry's link is taken only from a link element with no rel or with rel "alternate", and id
// becomes the iid. The summary is preferred as the note, and tag-stripped content is used without
// one. An entry without a title uses its summary. A document holding any item is read as RSS, and
// its entries are ignored.
const FeedCase atomCases[] = {
    { "EntriesGiveTitleLinkIdAndSummary",
        "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Feed</title>"
        "<link href=\"http://a.test/\" rel=\"alternate\"/>"
        "<entry><title type=\"html\">First &amp;amp; best</title>"
        "<link rel=\"self\" href=\"http://a.test/self\"/><link rel=\"alternate\" "
        "href=\"http://a.test/1?x=1&amp;y=2\"/>"
        "<id>urn:uuid:1</id><summary>Short</summary><content type=\"html\">&lt;p&gt;Long&lt;/p&gt;</content>"
        "</entry>"
        "<entry><title>Second</title><link href='http://a.test/2'/><id>urn:uuid:2</id>"
        "<content type=\"html\">&lt;p&gt;Only content&lt;/p&gt;</content></entry></feed>",
        { { "First & best", "http://a.test/1?x=1&y=2", "urn:uuid:1", "Short" },
            { "Second", "http://a.test/2", "urn:uuid:2", "Only content" } } },
    { "LinkWithoutRelOrAlternateOnly",
        "<feed><entry><title>T</title><link rel=\"enclosure\" href=\"http://a.test/a.mp3\"/>"
        "<link rel=\"related\" href=\"http://a.test/r\"/></entry>"
        "<entry><title>U</title><linkage href=\"no\"/><link type=\"text/html\" "
        "href=\"http://a.test/u\"></link>"
        "</entry></feed>",
        { { "T", "" }, { "U", "http://a.test/u" } } },
    { "EntryWithoutTitleUsesTheSummary", "<feed><entry><summary>Summed up</summary><id>9</id></entry></feed>",
        { { "Summed up", "", "9" } } },
    { "DocumentsWithItemsAreReadAsRss",
        "<feed><entry><title>Entry</title></entry><item><title>Item</title></item></feed>",
        { { "Item", "" } } },
};

// Runs the Atom rows under the same test as the feed table; the Atom prefix tells them apart in
// test names.
INSTANTIATE_TEST_SUITE_P(Atom, TeskFoodTable, testing::ValuesIn(atomCases),
    [](const testing::TestParamInfo<FeedCase>& info) { return std::string(info.param.name); });

// Builds count RSS items titled "Item 0" upward, after an optional prefix.
std::string manyItems(int count, const char* prefix = "")
{
    std::string document = prefix;
    for (int i = 0; i < count; ++i)
        document += "<item><title>Item " + std::to_string(i) + "</title></item>";
    return document;
}

TEST(TeskFoodReader, AtMostAThousandItemsAreRead)
{
    TeskDocument document("feed.tesk");
    TeskFoodReader::read(document, manyItems(1200));
    std::vector<Expected> items = visible(document);
    // Of 1200 items only the first 1000 in document order are kept, so the last one is "Item 999".
    ASSERT_EQ(items.size(), 1000u);
    EXPECT_EQ(items.back().title, "Item 999");
}

TEST(TeskFoodReader, DeliveredItemsGoToTheTopInDocumentOrderAndAreFresh)
{
    TeskDocument document("feed.tesk");
    auto old = std::make_unique<TeskItem>(document);
    old->setTitle("Old");
    document.addItem(std::move(old));

    // The delivered items go above the item already held, keep their document order and are marked
    // fresh, while the old item is not.
    TeskFoodReader::read(document, "<item><title>New 1</title></item><item><title>New 2</title></item>");

    std::vector<Expected> items = visible(document);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].title, "New 1");
    EXPECT_EQ(items[1].title, "New 2");
    EXPECT_EQ(items[2].title, "Old");
    std::lock_guard guard(document.itemLock());
    EXPECT_TRUE(document.visibleItems().at(0)->fresh());
    EXPECT_FALSE(document.visibleItems().at(2)->fresh());
}

TEST(TeskFoodReader, PurgeElementMovesUndeliveredItemsAfterTheRefresh)
{
    TeskDocument document("feed.tesk");
    auto old = std::make_unique<TeskItem>(document);
    old->setTitle("Gone from the feed");
    document.addItem(std::move(old));

    // Because of the purge element, the purge call at the current time moves the item this read
    // did not deliver to the removed list, leaving only A and B visible.
    TeskFoodReader::read(document,
        "<teskfood><purge></purge><item><title>A</title></item><item><title>B</title></item></teskfood>");
    document.purge(uint32_t(std::time(nullptr)), 0);

    EXPECT_EQ(visible(document), std::vector<Expected>({ { "A", "" }, { "B", "" } }));
    std::lock_guard guard(document.itemLock());
    ASSERT_EQ(document.removedItems().count(), 1u);
    EXPECT_EQ(document.removedItems().at(0)->title(), "Gone from the feed");
}

TEST(TeskFoodReader, WithoutPurgeElementNothingIsPurged)
{
    // A purge element inside RSS is ignored, and a teskfood document without one purges nothing,
    // so both documents still show two items after the purge call.
    for (const char* feed : { "<rss><purge></purge><item><title>A</title></item></rss>",
             "<teskfood><item><title>A</title></item></teskfood>" }) {
        TeskDocument document("feed.tesk");
        auto old = std::make_unique<TeskItem>(document);
        old->setTitle("Stays");
        document.addItem(std::move(old));
        TeskFoodReader::read(document, feed);
        document.purge(uint32_t(std::time(nullptr)), 0);
        EXPECT_EQ(visible(document).size(), 2u) << feed;
    }
}

TEST(TeskFoodReader, TiconSetsImageAOfTeskFoodDocumentsOnly)
{
    TeskDocument document("feed.tesk");
    // Set first, so the test can show that the RSS read leaves the override alone.
    document.setIconOverride(IconSlotId::A, std::string_view("XY"));

    TeskFoodReader::read(document, "<rss><ticon>AB</ticon><item><title>T</title></item></rss>");
    EXPECT_EQ(document.overrideText(IconSlotId::A), "XY");

    TeskFoodReader::read(document, "<teskfood><ticon>AB</ticon><item><title>T</title></item></teskfood>");
    EXPECT_EQ(document.overrideText(IconSlotId::A), "AB");

    // Without a usable ticon image A goes back to the Tesk's default.
    TeskFoodReader::read(document, "<teskfood><ticon></ticon><item><title>T</title></item></teskfood>");
    EXPECT_EQ(document.overrideText(IconSlotId::A), "");
    document.setIconOverride(IconSlotId::A, std::string_view("XY"));
    // Setting the override again shows that a teskfood read with no ticon element at all also
    // clears it.
    TeskFoodReader::read(document, "<teskfood><item><title>T</title></item></teskfood>");
    EXPECT_EQ(document.overrideText(IconSlotId::A), "");
}

TEST(TeskFoodReader, KeywordsAlertOnceTheItemIsAdded)
{
    TeskDocument document("feed.tesk");
    // The keyword "apple" matches "Apple pie" though the case differs, so only that item alerts;
    // after the read the keyword list is enabled.
    document.setKeywords("apple");
    TeskFoodReader::read(document, "<item><title>Apple pie</title></item><item><title>Pear</title></item>");
    ASSERT_TRUE(document.keywords());
    EXPECT_TRUE(document.keywords()->enabled());
    std::lock_guard guard(document.itemLock());
    EXPECT_TRUE(document.visibleItems().at(0)->alerting());
    EXPECT_FALSE(document.visibleItems().at(1)->alerting());
}

TEST(TeskFoodReader, HostileDocumentsEndQuickly)
{
    // Items without any field: each one is skipped, and no search runs to the end per item.
    std::string document;
    for (int i = 0; i < 100000; ++i)
        document += "<item></item>";
    // A megabyte of text with no markup follows the last item. The ten-second bound would be
    // exceeded if that tail were searched once per item.
    document += std::string(1000000, 'x');
    TeskDocument target("feed.tesk");
    const auto started = std::chrono::steady_clock::now();
    TeskFoodReader::read(target, document);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // Every item lacks both a title and a description, so none is kept.
    EXPECT_TRUE(visible(target).empty());
}

}
