/*
 * Checks TeskFoodReader, which reads RSS, Atom and TeskFood text into a document's visible items.
 * Table-driven suites feed in a text and compare the resulting items field by field. Other checks
 * cover the item cap, ordering and freshness, purge and ticon elements, refreshes of known items,
 * keyword alerts, link resolution and character encodings. Still others check zero characters,
 * bounded work on hostile input, and aborting a read through a shared flag.
 */
#include "docs/TeskFoodReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <mutex>
#include <string>

#include "core/Lock.h"
#include "docs/FakeTile.h"
#include "docs/KeywordList.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"

namespace {

// An item as the tests compare it; "-" stands for an absent text.
struct Expected
{
    std::string title;
    std::string link;
    // These fields default to "-", so a table row lists only the fields it cares about and the
    // rest are expected to be absent.
    std::string iid = "-";
    std::string note = "-";
    std::string extra = "-";

    // The defaulted comparison lets EXPECT_EQ compare whole vectors, and the stream operator below
    // prints both sides when they differ.
    bool operator==(const Expected&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Expected& item)
{
    return stream << "{" << item.title << " | " << item.link << " | iid " << item.iid << " | note "
                  << item.note << " | extra " << item.extra << "}";
}

// Holds the document's item lock for the whole walk, so the count and every item come from one
// unchanged list. Absent optional fields become "-".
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

// A case name, the text to read, and the visible items expected afterwards, in order.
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

// Reads with no origin, so links stay as delivered and no server charset is given.
TEST_P(TeskFoodTable, ReadsTheItems)
{
    TeskDocument document("feed.tesk");
    TeskFoodReader::read(document, GetParam().document);
    EXPECT_EQ(visible(document), GetParam().items);
}

// The RSS and TeskFood rules these rows pin down. Fields are decoded, trimmed and collapsed. A
// title that is empty, blank or only nested falls back to the description. iid, note and extra
// count only inside teskfood; there an empty note removes the description, but a self-closing one
// leaves it. Equal titles merge, keeping the later link. A guid serves as the link only when it is
// a web address not marked isPermaLink false. A title without an end tag stops the whole read.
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
    // Only an item's own elements count.
    { "AnImageTitleIsTheImages",
        "<item><image><title>Logo</title><url>http://a.test/logo.gif</url><link>http://a.test/</link></image>"
        "<title>Own</title><link>http://a.test/own</link></item>",
        { { "Own", "http://a.test/own" } } },
    { "AnItemWhoseOnlyTitleIsNestedUsesItsDescription",
        "<item><image><title>Logo</title></image><description>Described</description></item>",
        { { "Described", "" } } },
    { "AnElementLeftOpenHidesNothing", "<item><enclosure url=\"x.mp3\"><title>T</title><link>L</link></item>",
        { { "T", "L" } } },
    { "StrayEndTagsAreIgnored", "<item></p><title>T</title></b><link>L</link></item>", { { "T", "L" } } },
    { "FieldNamesAreWholeNames",
        "<item><titles>Not this</titles><title>T</title><linkage>no</linkage><link>L</link></item>",
        { { "T", "L" } } },
    { "ACommentedOutTitleIsNotRead", "<item><!-- <title>Old</title> --><title>New</title></item>",
        { { "New", "" } } },
    { "ANestedItemIsReadAsItself",
        "<item><item><title>Inner</title></item></item><item><title>Next</title></item>",
        { { "Inner", "" }, { "Next", "" } } },
    { "AnItemLeftOpenEndsWhereTheNextBegins",
        "<item><description>First</description><item><title>Second</title></item>",
        { { "First", "" }, { "Second", "" } } },
    { "AnItemQuotedInCharacterDataEndsNothing",
        "<item><title>A</title><description><![CDATA[<p>See <item>x</item> here</p>]]></description>"
        "<link>L</link></item><item><title>B</title></item>",
        { { "A", "L", "-", "See x here" }, { "B", "" } } },
    // guid and content:encoded.
    { "GuidIsTheLinkOfAnItemWithoutOne",
        "<item><title>T</title><guid>http://a.test/p/1</guid></item>"
        "<item><title>U</title><guid isPermaLink=\"true\">https://a.test/p/2</guid></item>",
        { { "T", "http://a.test/p/1" }, { "U", "https://a.test/p/2" } } },
    { "GuidMarkedNotPermanentIsNoLink",
        "<item><title>T</title><guid isPermaLink=\"false\">http://a.test/p/1</guid></item>",
        { { "T", "" } } },
    { "LinkBeatsGuid",
        "<item><title>T</title><guid>http://a.test/guid</guid><link>http://a.test/link</link></item>",
        { { "T", "http://a.test/link" } } },
    { "GuidThatIsNoWebAddressIsNoLink",
        "<item><title>T</title><guid>12345</guid></item><item><title>U</title><guid>urn:x:1</guid></item>",
        { { "T", "" }, { "U", "" } } },
    { "ContentEncodedIsTheNoteWithoutDescription",
        "<item><title>T</title><content:encoded><![CDATA[<p>The whole story</p>]]></content:encoded></item>",
        { { "T", "", "-", "The whole story" } } },
    { "DescriptionBeatsContentEncoded",
        "<item><title>T</title><description>Short</description><content:encoded>Long</content:encoded></"
        "item>",
        { { "T", "", "-", "Short" } } },
    { "ATeskFoodItemWithoutLinkHasNoneWhateverItsGuid",
        "<teskfood><item><title>T</title><guid>http://a.test/p/1</guid></item>"
        "<item><title>U</title><content:encoded>Long</content:encoded></item>"
        "<item><content:encoded>Only</content:encoded></item></teskfood>",
        { { "T", "" }, { "U", "", "-", "-" } } },
    { "ContentEncodedIsTheTextWithoutTitleOrDescription",
        "<item><content:encoded>&lt;p&gt;Body&lt;/p&gt;</content:encoded><link>L</link></item>",
        { { "Body", "L" } } },
};

// Each case's name becomes the parameter name, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Feeds, TeskFoodTable, testing::ValuesIn(feedCases),
    [](const testing::TestParamInfo<FeedCase>& info) { return std::string(info.param.name); });

// Atom entries give title, link, id as iid, and summary as note, with content used when there is
// no summary. An html-typed title is decoded twice, so "&amp;amp;" becomes "&". Only a link with
// no rel, or rel alternate, is used. Elements inside source are ignored. A document that also
// holds RSS items yields only those items.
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
    { "SourceFieldsAreTheSources",
        "<feed><entry><source><title>Elsewhere</title><link "
        "href=\"http://src.test/\"/><id>urn:src</id></source>"
        "<title>Own</title><link href=\"http://a.test/own\"/><id>urn:own</id></entry></feed>",
        { { "Own", "http://a.test/own", "urn:own" } } },
    { "EntryWhoseOnlyTitleIsInItsSourceUsesItsSummary",
        "<feed><entry><source><title>Elsewhere</title><id>urn:src</id></source><summary>Summed</summary>"
        "</entry></feed>",
        { { "Summed", "", "-" } } },
    { "DocumentsWithItemsAreReadAsRss",
        "<feed><entry><title>Entry</title></entry><item><title>Item</title></item></feed>",
        { { "Item", "" } } },
};

INSTANTIATE_TEST_SUITE_P(Atom, TeskFoodTable, testing::ValuesIn(atomCases),
    [](const testing::TestParamInfo<FeedCase>& info) { return std::string(info.param.name); });

// Builds count items titled "Item 0" up to "Item count-1", after an optional prefix.
std::string manyItems(int count, const char* prefix = "")
{
    std::string document = prefix;
    for (int i = 0; i < count; ++i)
        document += "<item><title>Item " + std::to_string(i) + "</title></item>";
    return document;
}

// From 1200 items, exactly 1000 are kept. The last one kept is "Item 999", so the cap keeps the
// first thousand in document order.
TEST(TeskFoodReader, AtMostAThousandItemsAreRead)
{
    TeskDocument document("feed.tesk");
    TeskFoodReader::read(document, manyItems(1200));
    std::vector<Expected> items = visible(document);
    ASSERT_EQ(items.size(), 1000u);
    EXPECT_EQ(items.back().title, "Item 999");
}

// The item added before the read sinks below the two delivered ones. The delivered items keep
// document order and are marked fresh; the old one is not.
TEST(TeskFoodReader, DeliveredItemsGoToTheTopInDocumentOrderAndAreFresh)
{
    TeskDocument document("feed.tesk");
    auto old = std::make_unique<TeskItem>(document);
    old->setTitle("Old");
    document.addItem(std::move(old));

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

// A purge element in a teskfood document makes the later purge call move the item the feed no
// longer delivers to the removed list. Only the two delivered items stay visible.
TEST(TeskFoodReader, PurgeElementMovesUndeliveredItemsAfterTheRefresh)
{
    TeskDocument document("feed.tesk");
    auto old = std::make_unique<TeskItem>(document);
    old->setTitle("Gone from the feed");
    document.addItem(std::move(old));

    TeskFoodReader::read(document,
        "<teskfood><purge></purge><item><title>A</title></item><item><title>B</title></item></teskfood>");
    document.purge(uint32_t(std::time(nullptr)), 0);

    EXPECT_EQ(visible(document), std::vector<Expected>({ { "A", "" }, { "B", "" } }));
    std::lock_guard guard(document.itemLock());
    ASSERT_EQ(document.removedItems().count(), 1u);
    EXPECT_EQ(document.removedItems().at(0)->title(), "Gone from the feed");
}

namespace {

// Repeats the words until the text reaches at least 400 characters.
std::string longText(const std::string& words)
{
    std::string text;
    while (text.size() < 400)
        text += words;
    // The reader trims the last space.
    text.pop_back();
    return text;
}

std::string rssItem(const std::string& title, const std::string& link, const std::string& description)
{
    return "<item><title>" + title + "</title><link>" + link + "</link><description>" + description
        + "</description></item>";
}

}

// A refresh brings the items known from the one before, some with the same long texts and some
// with other ones: every item reads back what this refresh delivered, and a visited item whose
// link changed is unvisited.
TEST(TeskFoodReader, ARefreshOfKnownItemsReadsBackWhatItDelivered)
{
    // Each item's link is this base plus a per-item file name, so only the file name differs
    // between the two refreshes.
    const std::string base = "http://news.example.invalid/articles/2024/12/";
    const std::string calm = longText("The council met at the harbour to report on the storm. ");
    const std::string windy = longText("Gales reached the coast overnight and the ferry stayed in. ");
    TeskDocument document("feed.tesk");
    // First refresh: four items, all with the same long description.
    TeskFoodReader::read(document,
        "<rss>" + rssItem("Same", base + "1.html", calm) + rssItem("New note", base + "2.html", calm)
            + rssItem("New link", base + "3.html", calm) + rssItem("Note dropped", base + "4.html", calm)
            + "</rss>");
    {
        // Every item is marked visited under the item lock, so the second read can show which
        // changes clear it.
        std::lock_guard guard(document.itemLock());
        for (uint32_t i = 0; i < document.visibleItems().count(); ++i)
            document.visibleItems().at(i)->setVisited(true);
    }
    // Second refresh: one item unchanged, one with a new note, one with a new link, one with an
    // empty description, and one brand-new item.
    TeskFoodReader::read(document,
        "<rss>" + rssItem("Same", base + "1.html", calm) + rssItem("New note", base + "2.html", windy)
            + rssItem("New link", base + "3b.html", calm) + rssItem("Note dropped", base + "4.html", "")
            + rssItem("Brand new", base + "5.html", windy) + "</rss>");

    // An item delivered with an empty description keeps its earlier note. Every other item shows
    // exactly what this refresh delivered.
    EXPECT_EQ(visible(document),
        std::vector<Expected>({ { "Same", base + "1.html", "-", calm },
            { "New note", base + "2.html", "-", windy }, { "New link", base + "3b.html", "-", calm },
            { "Note dropped", base + "4.html", "-", calm }, { "Brand new", base + "5.html", "-", windy } }));
    std::lock_guard guard(document.itemLock());
    // Only the item whose link changed and the brand-new item are unvisited; a changed note leaves
    // an item visited.
    const std::vector<bool> visited { true, true, false, true, false };
    for (uint32_t i = 0; i < visited.size(); ++i)
        EXPECT_EQ(document.visibleItems().at(i)->visited(), visited[i]) << i;
}

// A purge element inside an RSS document, or a teskfood document without one, leaves the old item
// visible after purge, so two items remain.
TEST(TeskFoodReader, WithoutPurgeElementNothingIsPurged)
{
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

// An RSS document's ticon is ignored and "XY" stays. A teskfood ticon sets slot A. In a teskfood
// document, an empty or missing ticon resets the override to an empty string.
TEST(TeskFoodReader, TiconSetsImageAOfTeskFoodDocumentsOnly)
{
    TeskDocument document("feed.tesk");
    document.pictures().setIconOverride(IconSlotId::A, std::string_view("XY"));

    TeskFoodReader::read(document, "<rss><ticon>AB</ticon><item><title>T</title></item></rss>");
    EXPECT_EQ(document.pictures().overrideText(IconSlotId::A), "XY");

    TeskFoodReader::read(document, "<teskfood><ticon>AB</ticon><item><title>T</title></item></teskfood>");
    EXPECT_EQ(document.pictures().overrideText(IconSlotId::A), "AB");

    // Without a usable ticon image A goes back to the Tesk's default.
    TeskFoodReader::read(document, "<teskfood><ticon></ticon><item><title>T</title></item></teskfood>");
    EXPECT_EQ(document.pictures().overrideText(IconSlotId::A), "");
    document.pictures().setIconOverride(IconSlotId::A, std::string_view("XY"));
    TeskFoodReader::read(document, "<teskfood><item><title>T</title></item></teskfood>");
    EXPECT_EQ(document.pictures().overrideText(IconSlotId::A), "");
}

// Keywords are set before the read. Only the item whose title matches, ignoring case, alerts once
// it is added, and the keyword rules stay enabled.
TEST(TeskFoodReader, KeywordsAlertOnceTheItemIsAdded)
{
    TeskDocument document("feed.tesk");
    document.alertRules().setKeywords("apple");
    TeskFoodReader::read(document, "<item><title>Apple pie</title></item><item><title>Pear</title></item>");
    ASSERT_TRUE(document.alertRules().keywords());
    EXPECT_TRUE(document.alertRules().keywords()->enabled());
    std::lock_guard guard(document.itemLock());
    EXPECT_TRUE(document.visibleItems().at(0)->alerting());
    EXPECT_FALSE(document.visibleItems().at(1)->alerting());
}

TEST(TeskFoodReader, HostileDocumentsEndQuickly)
{
    // Items without any field: each one is skipped, and no search runs to the end per item.
    std::string document;
    // 100000 items with no fields, then a megabyte without a single tag. The read must end within
    // 10 seconds and keep no items.
    for (int i = 0; i < 100000; ++i)
        document += "<item></item>";
    document += std::string(1000000, 'x');
    TeskDocument target("feed.tesk");
    const auto started = std::chrono::steady_clock::now();
    TeskFoodReader::read(target, document);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_TRUE(visible(target).empty());
}

}

namespace {

// Relative links and Atom ids, resolved against xml:base and the feed's address.
struct LinkCase
{
    const char* name;
    const char* address;
    const char* document;
    std::vector<Expected> items;
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class TeskFoodLinkTable : public testing::TestWithParam<LinkCase>
{
};

// FeedOrigin holds the feed's address and a server charset; the charset is left empty here.
TEST_P(TeskFoodLinkTable, ResolvesRelativeLinks)
{
    TeskDocument document("feed.tesk");
    TeskFoodReader::read(document, GetParam().document, FeedOrigin { GetParam().address, "" });
    EXPECT_EQ(visible(document), GetParam().items);
}

// Resolution rules. A path starting with "/" goes against the host, and other relative paths go
// against the address's directory, with ".." going up one level. Absolute links and other schemes
// stay. xml:base on the root or channel applies, and a relative base on an item resolves against
// the outer base and applies only inside that item. The base of a closed element stops applying.
// Relative Atom ids resolve, while urn ids and TeskFood iids stay. With no address, relative links
// stay.
const LinkCase linkCases[] = {
    { "AgainstTheFeedsAddress", "http://news.test/feeds/rss.xml",
        "<rss><channel><item><title>A</title><link>/entry/3</link></item>"
        "<item><title>B</title><link>000001.html</link></item>"
        "<item><title>C</title><link>../x</link></item></channel></rss>",
        { { "A", "http://news.test/entry/3" }, { "B", "http://news.test/feeds/000001.html" },
            { "C", "http://news.test/x" } } },
    { "AbsoluteAndOtherSchemesStay", "http://news.test/rss.xml",
        "<item><title>A</title><link>https://other.test/a</link></item>"
        "<item><title>B</title><link>mailto:desk@news.test</link></item>"
        "<item><title>C</title></item>",
        { { "A", "https://other.test/a" }, { "B", "mailto:desk@news.test" }, { "C", "" } } },
    { "XmlBaseOnTheChannel", "http://news.test/rss.xml",
        "<rss><channel xml:base=\"http://base.test/dir/\"><item><title>A</title><link>a.html</link></item>"
        "</channel></rss>",
        { { "A", "http://base.test/dir/a.html" } } },
    { "RelativeXmlBaseOnTheItem", "http://news.test/rss.xml",
        "<rss xml:base=\"http://base.test/dir/\"><channel>"
        "<item xml:base=\"sub/\"><title>A</title><link>a.html</link></item>"
        "<item><title>B</title><link>b.html</link></item></channel></rss>",
        { { "A", "http://base.test/dir/sub/a.html" }, { "B", "http://base.test/dir/b.html" } } },
    { "XmlBaseOfAClosedElementIsGone", "http://news.test/rss.xml",
        "<rss><channel><image xml:base=\"http://wrong.test/\"><url>logo.gif</url></image>"
        "<item><title>A</title><link>a.html</link></item></channel></rss>",
        { { "A", "http://news.test/a.html" } } },
    { "AtomEntryBaseLinkAndId", "http://news.test/atom.xml",
        "<feed xml:base=\"http://base.test/blog/\"><entry xml:base=\"2024/\"><title>A</title>"
        "<link href=\"post.html\"/><id>42</id></entry>"
        "<entry><title>B</title><link href=\"/top\"/><id>urn:uuid:7</id></entry></feed>",
        { { "A", "http://base.test/blog/2024/post.html", "http://base.test/blog/2024/42" },
            { "B", "http://base.test/top", "urn:uuid:7" } } },
    { "TeskFoodIidsAreNoAddresses", "http://news.test/tf.xml",
        "<teskfood><item iid=\"a1\"><title>A</title><link>a</link></item></teskfood>",
        { { "A", "http://news.test/a", "a1" } } },
    { "WithoutAnAddressRelativeLinksStay", "", "<item><title>A</title><link>/entry/3</link></item>",
        { { "A", "/entry/3" } } },
};

INSTANTIATE_TEST_SUITE_P(Links, TeskFoodLinkTable, testing::ValuesIn(linkCases),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// The same one-item feed in many encodings, declared in many ways.
struct EncodingCase
{
    // The raw bytes of the feed.
    const char* name;
    std::string bytes;
    // The charset the server would report, or empty when it reports none.
    const char* serverCharset;
    // The title expected in UTF-8.
    const char* title;
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

// UTF-16 bytes of a text given as UTF-16 code units.
std::string utf16(std::u16string_view text, bool bigEndian, bool mark)
{
    std::string bytes;
    // When mark is set, the byte order mark U+FEFF is put in front.
    const std::u16string units
        = (mark ? std::u16string(1, u'\xFEFF') : std::u16string()) + std::u16string(text);
    for (char16_t unit : units) {
        // Each code unit is split into its high and low byte, and endianness picks the order. For
        // example, 'A' (0x0041) becomes 00 41 in big-endian and 41 00 in little-endian.
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Puts an XML declaration naming the encoding in front of a one-item feed, so the title bytes are
// read in that encoding.
std::string declared(const char* encoding, const char* title)
{
    return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n<rss><channel><item><title>"
        + title + "</title></item></channel></rss>";
}

// The same one-item feed as UTF-16 code units. It holds non-ASCII characters, so every byte layout
// must convert them correctly.
const char16_t* const utf16Feed
    = u"<rss><channel><item><title>Café “quoted” €5</title></item></channel></rss>";

class TeskFoodEncodingTable : public testing::TestWithParam<EncodingCase>
{
};

TEST_P(TeskFoodEncodingTable, ReadsTheTitleInUtf8)
{
    TeskDocument document("feed.tesk");
    // The origin has no address, only the server charset under test.
    const FeedReading reading
        = TeskFoodReader::read(document, GetParam().bytes, FeedOrigin { "", GetParam().serverCharset });
    // The reading reports how many items it read, and exactly one is expected.
    EXPECT_EQ(reading.items, 1);
    EXPECT_EQ(visible(document), std::vector<Expected>({ { GetParam().title, "" } }));
}

// The rules these cases pin down. A declared encoding is used, and it wins over the server's
// charset. The server's charset applies when there is no declaration. UTF-16 is recognised in
// either byte order, with or without a mark. An unknown charset name is read as UTF-8. Bytes that
// are not valid UTF-8 become replacement characters, while valid sequences stay. A UTF-8 byte
// order mark is dropped and overrides an ISO-8859-1 server charset.
const EncodingCase encodingCases[] = {
    { "Iso88591", declared("ISO-8859-1", "Caf\xE9 cr\xE8me"), "", "Café crème" },
    { "Windows1252",
        declared("windows-1252",
            "Caf\xE9 \x93quoted\x94 \x80"
            "5"),
        "", "Café “quoted” €5" },
    { "Koi8R", declared("KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4"), "", "Привет" },
    { "EucKr", declared("EUC-KR", "\xC7\xD1\xB1\xB9\xBE\xEE"), "", "한국어" },
    { "ShiftJis", declared("Shift_JIS", "\x93\xFA\x96\x7B\x8C\xEA"), "", "日本語" },
    { "Utf16LeWithMark", utf16(utf16Feed, false, true), "", "Café “quoted” €5" },
    { "Utf16BeWithMark", utf16(utf16Feed, true, true), "", "Café “quoted” €5" },
    { "Utf16LeWithoutMark", utf16(utf16Feed, false, false), "", "Café “quoted” €5" },
    { "Utf16BeWithoutMark", utf16(utf16Feed, true, false), "", "Café “quoted” €5" },
    { "Utf16WithItsDeclaration",
        utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><rss><item><title>Café</title></item></rss>",
            false, false),
        "", "Café" },
    { "UnknownCharsetIsReadAsUtf8", declared("x-unheard-of", "Caf\xC3\xA9"), "", "Café" },
    { "CharsetInTheServersHeaderOnly", "<rss><item><title>\xF0\xD2\xC9\xD7\xC5\xD4</title></item></rss>",
        "KOI8-R", "Привет" },
    { "DeclarationBeatsTheServer", declared("KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4"), "windows-1252", "Привет" },
    { "BytesThatDoNotConvertBecomeReplacements",
        "<rss><item><title>Caf\xE9 \xC3\xA9t\xE9</title></item></rss>", "",
        "Caf\xEF\xBF\xBD \xC3\xA9t\xEF\xBF\xBD" },
    { "Utf8ByteOrderMarkIsNotText", "\xEF\xBB\xBF<item><title>Caf\xC3\xA9</title></item>", "iso-8859-1",
        "Café" },
};

INSTANTIATE_TEST_SUITE_P(Encodings, TeskFoodEncodingTable, testing::ValuesIn(encodingCases),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(TeskFoodReader, ADocumentEndsAtItsFirstZeroCharacter)
{
    // In UTF-16 every other byte is zero; a zero character ends the document, as a zero byte
    // ends one in a single-byte encoding.
    const std::u16string text
        = u"<item><title>One</title></item>" + std::u16string(1, u'\0') + u"<item><title>Two</title></item>";
    // The second input gives an explicit length because constructing from the literal alone would
    // stop at the embedded zero; sizeof counts the literal's terminator, hence the minus one.
    for (const std::string& bytes : { utf16(text, false, true),
             std::string("<item><title>One</title></item>\0<item><title>Two</title></item>",
                 sizeof "<item><title>One</title></item>\0<item><title>Two</title></item>" - 1) }) {
        TeskDocument document("feed.tesk");
        TeskFoodReader::read(document, bytes);
        EXPECT_EQ(visible(document), std::vector<Expected>({ { "One", "" } }));
    }
}

// Shapes that made the reader go over the same bytes again for every item: each byte is now
// looked at a few times at most, and the items after them are still read.
TEST(TeskFoodReader, HostileDocumentsAreReadInLinearTime)
{
    // One mebibyte of spaces, used in each shape as the long run a careless reader would rescan
    // for every item.
    const std::string big(1 << 20, ' ');
    struct Case
    {
        const char* name;
        std::string document;
    };
    // 900 teskfood items whose iid quote never closes, each followed by a title.
    std::string openQuotes = "<teskfood>";
    for (int i = 0; i < 900; ++i)
        openQuotes += "<item iid=\"never closed><title>T" + std::to_string(i) + "</title></item>";
    std::string unclosedItems;
    std::string nestedDescriptions;
    std::string nestedTitles;
    // 4000 items left open, in three forms: bare, inside descriptions and inside titles.
    for (int i = 0; i < 4000; ++i) {
        unclosedItems += "<item>";
        nestedDescriptions += "<item><description>";
        nestedTitles += "<item><title>";
    }
    // The "&amp;" followed by 250000 "amp;" makes a title that decodes one layer at a time.
    const Case cases[] = {
        { "items left open before one big blank description",
            unclosedItems + "<description>" + big + "</description></item>" },
        { "TeskFood identifiers whose quote never closes", openQuotes + big },
        { "items nested in their descriptions", nestedDescriptions + big + "</description></item>" },
        { "items nested in their titles", nestedTitles + big + "</title><description></description></item>" },
        { "a title encoded a million times over",
            "<item><title>&amp;" +
                [] {
                    std::string chain;
                    for (int i = 0; i < 250000; ++i)
                        chain += "amp;";
                    return chain;
                }()
                + "</title></item>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every shape is followed by one normal item, to show that reading goes on past the
        // hostile part.
        const std::string document = c.document + "<item><title>After</title></item>";
        TeskDocument target("feed.tesk");
        const FeedReading reading = TeskFoodReader::read(target, document);
        // reading.work counts the reader's steps, and it must stay within three times the
        // document's size.
        EXPECT_LE(reading.work, 3 * document.size());
        ASSERT_FALSE(visible(target).empty());
        EXPECT_EQ(visible(target).back().title, "After");
    }
}

TEST(TeskFoodReader, AnAbortStopsTheReading)
{
    const std::string feed = "<teskfood><ticon>T</ticon>" + manyItems(500) + "</teskfood>";

    // The flag is already set before reading starts, so no item is read.
    std::atomic<bool> aborted { true };
    TeskDocument before("feed.tesk");
    // {} gives a default origin; the flag is passed by pointer so it can change during the read.
    FeedReading reading = TeskFoodReader::read(before, feed, {}, &aborted);
    EXPECT_TRUE(reading.aborted);
    EXPECT_TRUE(visible(before).empty());

    aborted = false;
    TeskDocument during("feed.tesk");
    // The tile learns of the first item and aborts the reading.
    FakeTile tile;
    // The tile's layout callback sets the flag when the first item reaches it, so the reading
    // stops after exactly one item.
    tile.onLayout = [&] { aborted = true; };
    during.setTile(&tile);
    reading = TeskFoodReader::read(during, feed, {}, &aborted);
    EXPECT_TRUE(reading.aborted);
    EXPECT_EQ(reading.items, 1);
    EXPECT_EQ(visible(during), std::vector<Expected>({ { "Item 0", "" } }));
    // What follows the items is not read either.
    EXPECT_EQ(during.pictures().overrideText(IconSlotId::A), "");
    // The tile is declared after the document and so is destroyed first; detaching it here keeps
    // the document from pointing at it.
    during.setTile(nullptr);
}

}
