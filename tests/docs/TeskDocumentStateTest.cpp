/*
 * Checks how a Tesk document loads its definition file from a folder, and how TeskStateCodec turns
 * a saved state entry into a document and writes it back. The TeskFolder fixture writes files into
 * a temporary folder. Its path, with a trailing slash, is what loadFile, read and pathInFolder
 * take. read only gives a document when the named file exists in that folder. Two helpers turn
 * text into a markup tree and capture the exact bytes a MarkupWriter produces, so each check
 * compares plain strings. Later checks cover defaults, refresh clamping, item records, title
 * cleaning and keyword alerts.
 */
#include "FakeTile.h"
#include "support/Eventually.h"
#include "support/TemporaryFolder.h"
#include "support/TestFiles.h"

#include "docs/DynamicPreference.h"
#include "docs/IconSlot.h"
#include "docs/KeywordList.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "docs/TeskStateCodec.h"
#include "markup/MarkupNode.h"
#include "markup/MarkupWriter.h"
#include "markup/TreeBuilder.h"
#include "text/TextBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

namespace {

// Fixed current time passed to every read, so clamped future times and the default last refresh
// can be compared as exact numbers.
constexpr uint32_t Now = 1'700'000'000;

const std::string NewsFile
    = "<!-- a news Tesk -->\r\n"
      "<tesk>\r\n"
      "<identity><title>Morning   News</title><version>1.2</version>"
      "<description>Headlines</description><copyright>(c) Ann</copyright></identity>\r\n"
      "<owner><copyright>not this one</copyright></owner>\r\n"
      "<locations><contentsource>http://example.org/rss</contentsource>"
      "<defaultlink>http://example.org/</defaultlink><icon>http://example.org/icon.gif</icon>"
      "<banner>http://example.org/banner.gif</banner>"
      "<tesklocation>http://example.org/news.tesk</tesklocation></locations>\r\n"
      "<setup><refresh>30</refresh><referer>http://example.org/home</referer></setup>\r\n"
      "<messages><loading>Fetching...</loading></messages>\r\n"
      "<teskscript><![CDATA[ function onRefresh () { return a<b; } ]]></teskscript>\r\n"
      "</tesk>\r\n";

// Runs a write callback against a writer opened on a temporary file and returns the file's
// contents. Closing before reading makes sure the file holds all of the output. The folder is
// still alive while it is read.
std::string written(const std::function<void(MarkupWriter&)>& write)
{
    TemporaryFolder folder;
    MarkupWriter writer;
    writer.open(folder.file("out.xml"));
    write(writer);
    writer.close();
    return readFile(folder.file("out.xml"));
}

// Wraps the text in a TextBuffer and parses it into a tree. Callers dereference the result, so the
// checks that depend on a valid tree assert it first.
std::unique_ptr<MarkupNode> parsed(const std::string& text)
{
    TextBuffer buffer(text);
    return parseMarkup(buffer);
}

// Gives each check its own temporary folder. File names are appended directly to teskFolder, as
// the pathInFolder check shows with teskFolder() + "Morning.TESK".
class TeskFolder : public testing::Test
{
protected:
    std::string teskFolder() const { return folder.path() + "/"; }
    void addFile(const std::string& name, const std::string& content)
    {
        writeFile(folder.file(name), content);
    }

    TemporaryFolder folder;
};

// Every identity, location, setup and message value is read. Here noDataText is expected to equal
// the loading message, because the file gives no no-data message of its own. Icon slot A takes the
// icon location.
TEST_F(TeskFolder, LoadingReadsEveryValueOfTheFile)
{
    addFile("news.tesk", NewsFile);
    TeskDocument document("news.tesk");
    ASSERT_TRUE(document.loadFile(teskFolder()));
    EXPECT_EQ(document.title(), "Morning News");
    EXPECT_EQ(document.version(), "1.2");
    EXPECT_EQ(document.description(), "Headlines");
    EXPECT_EQ(document.copyright(), "(c) Ann");
    EXPECT_EQ(document.contentSource(), "http://example.org/rss");
    EXPECT_EQ(document.defaultLink(), "http://example.org/");
    EXPECT_EQ(document.iconUrl(), "http://example.org/icon.gif");
    EXPECT_EQ(document.bannerUrl(), "http://example.org/banner.gif");
    EXPECT_EQ(document.teskLocation(), "http://example.org/news.tesk");
    EXPECT_EQ(document.referrer(), "http://example.org/home");
    EXPECT_EQ(document.refreshMinutes(), 30u);
    EXPECT_EQ(document.loadingText(), "Fetching...");
    EXPECT_EQ(document.noDataText(), "Fetching...");
    EXPECT_EQ(document.scriptText(), " function onRefresh () { return a<b; } ");
    EXPECT_TRUE(document.hasOwnScript());
    EXPECT_EQ(document.pictures().iconSlot(IconSlotId::A).url(), "http://example.org/icon.gif");
}

// A file holding only a refresh of 0. The title falls back to the file name, refresh becomes 120
// minutes and both messages take their defaults. Slot A stays empty and the built-in default
// script is used; the checks pin that script by its first 25 characters and its Referer header
// line.
TEST_F(TeskFolder, AFileWithoutScriptGetsTheDefaultScriptAndDefaults)
{
    addFile("plain.tesk", "<tesk><setup><refresh>0</refresh></setup></tesk>");
    TeskDocument document("plain.tesk");
    ASSERT_TRUE(document.loadFile(teskFolder()));
    EXPECT_EQ(document.scriptText(), TeskDocument::DefaultScript);
    EXPECT_FALSE(document.hasOwnScript());
    EXPECT_EQ(document.title(), "plain.tesk");
    EXPECT_EQ(document.refreshMinutes(), 120u);
    EXPECT_EQ(document.loadingText(), "Loading...");
    EXPECT_EQ(document.noDataText(), "No Data.");
    EXPECT_TRUE(document.pictures().iconSlot(IconSlotId::A).isEmpty());
    std::string script = TeskDocument::DefaultScript;
    EXPECT_EQ(script.substr(0, 25), "function onRefresh ()\n{\nc");
    EXPECT_NE(script.find("req.headers = 'Referer: '+ref+'\\n';"), std::string::npos);
}

// The values 0, 60000, 50001 and a non-number all become 120 minutes, while 50000 is kept, so the
// largest accepted value is 50000.
TEST_F(TeskFolder, ARefreshPeriodOutOfRangeIsTwoHours)
{
    // The same file name is rewritten on each pass, so each new document reads only that pass's
    // value. The value is streamed into the failure message to show which input failed.
    for (const char* value : { "0", "60000", "50001", "x" }) {
        addFile("r.tesk", std::string("<tesk><setup><refresh>") + value + "</refresh></setup></tesk>");
        TeskDocument document("r.tesk");
        ASSERT_TRUE(document.loadFile(teskFolder()));
        EXPECT_EQ(document.refreshMinutes(), 120u) << value;
    }
    // The loadFile result is not asserted here; only the kept value matters.
    addFile("r.tesk", "<tesk><setup><refresh>50000</refresh></setup></tesk>");
    TeskDocument document("r.tesk");
    document.loadFile(teskFolder());
    EXPECT_EQ(document.refreshMinutes(), 50000u);
}

// The file first holds half of its text, so its markup is unclosed. A second thread writes the
// whole file after 450 ms. loadFile must keep reading until the file is complete and then report
// the full file's refresh and script.
TEST_F(TeskFolder, AFileStillBeingCopiedIsReadAgainUntilComplete)
{
    std::string half = NewsFile.substr(0, NewsFile.size() / 2);
    addFile("news.tesk", half);
    std::thread copier([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(450));
        addFile("news.tesk", NewsFile);
    });
    TeskDocument document("news.tesk");
    // loadFile runs on this thread while the copier sleeps. The join comes before the assertions
    // so the thread never outlives the fixture it captures by reference.
    bool loaded = document.loadFile(teskFolder());
    copier.join();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(document.refreshMinutes(), 30u);
    EXPECT_TRUE(document.hasOwnScript());
}

// With no file at all, loadFile fails only after at least 1200 ms in total. It leaves the script
// unset and the title empty, rather than falling back to the file name as a loaded file without a
// title does.
TEST_F(TeskFolder, AMissingFileGivesUpAfterFiveReads)
{
    TeskDocument document("missing.tesk");
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(document.loadFile(teskFolder()));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1200));
    EXPECT_EQ(document.scriptText(), std::nullopt);
    EXPECT_EQ(document.title(), "");
}

// A note long enough to be kept packed.
const std::string LongNote = "line one\nline <two> and the river rose over the harbour wall; "
                             "and the river rose over the harbour wall; and the river rose over the "
                             "harbour wall; and the river rose over the harbour wall.";

// A state entry as Nimbrel writes it, with values that only character data keeps intact.
const std::string StateEntry
    = "\t<tesk>\r\n"
      "\t\t<file>news.tesk</file>\r\n"
      "\t\t<nx>3</nx><ny>-2</ny><nw>8</nw><nh>4</nh><zx>-1</zx><zy>0</zy><zw>12</zw><zh>9</zh>\r\n"
      "\t\t<tesklocation>http://example.org/news.tesk</tesklocation>\r\n"
      "\t\t<aoverride>AB</aoverride>\r\n"
      "\t\t<boverride></boverride>\r\n"
      "\t\t<visible>true</visible>\r\n"
      "\t\t<fresh>true</fresh>\r\n"
      "\t\t<lastrefresh>1699990000</lastrefresh>\r\n"
      "\t\t<alerts>\r\n"
      "\t\t\t<keywords>rain 'new york'</keywords>\r\n"
      "\t\t\t<newdata>true</newdata>\r\n"
      "\t\t\t<changeddata>true</changeddata>\r\n"
      "\t\t</alerts>\r\n"
      "\t\t<dynprefs>\r\n"
      "\t\t\t<pref><name>zip</name><value>10115</value></pref>\r\n"
      "\t\t\t<pref><name>query</name><value><![CDATA[a<b]]></value></pref>\r\n"
      "\t\t\t<pref><name>tricky</name><value><![CDATA[x]]]]><![CDATA[>y]]></value></pref>\r\n"
      "\t\t\t<pref><name>empty</name><value></value></pref>\r\n"
      "\t\t</dynprefs>\r\n"
      "\t\t<items>\r\n"
      "\t\t\t<item>\r\n"
      "\t\t\t\t<title><![CDATA[Q&A: <b>rain</b> & more]]></title>\r\n"
      "\t\t\t\t<link><![CDATA[http://x/?a=1&b=2]]></link>\r\n"
      "\t\t\t\t<iid><![CDATA[<42>]]></iid>\r\n"
      "\t\t\t\t<extra><![CDATA[a&b]]></extra>\r\n"
      "\t\t\t\t<note><![CDATA["
    + LongNote
    + "]]></note>\r\n"
      "\t\t\t\t<state>1</state>\r\n"
      "\t\t\t\t<creation>1699990000</creation>\r\n"
      "\t\t\t</item>\r\n"
      "\t\t\t<item>\r\n"
      "\t\t\t\t<title>Gone</title>\r\n"
      "\t\t\t\t<note><![CDATA[x]]]]><![CDATA[>y]]></note>\r\n"
      "\t\t\t\t<state>2</state>\r\n"
      "\t\t\t\t<creation>1699980000</creation>\r\n"
      "\t\t\t</item>\r\n"
      "\t\t</items>\r\n"
      "\t</tesk>";

// The entry is read, its file is loaded, a shown tile is attached, and the document is written at
// indent level 1. The output must equal the entry exactly: CRLF line ends, one tab per level, all
// eight layout values on one line, and the ]]> inside a value still split across two
// character-data sections.
TEST_F(TeskFolder, AStateEntryIsWrittenBackByteForByte)
{
    addFile("news.tesk", NewsFile);
    auto entry = parsed(StateEntry);
    ASSERT_TRUE(entry);
    auto document = TeskStateCodec::read(*entry, StateFormat::Current, teskFolder(), Now);
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->loadFile(teskFolder()));
    // The tile is marked shown so the writer emits visible true, as the entry does.
    FakeTile tile;
    tile.shown = true;
    document->setTile(&tile);
    EXPECT_EQ(
        written([&](MarkupWriter& writer) { TeskStateCodec::write(*document, writer, 1); }), StateEntry);
    // The tile is declared after the document and so is destroyed first. Detaching it here keeps
    // the document from holding a pointer to a destroyed tile.
    document->setTile(nullptr);
}

// Values come from the entry alone, without loading the file. They include negative layout
// coordinates, freshness, the last refresh, both alert flags, and preferences whose character data
// held markup, a split ]]> or nothing at all.
TEST_F(TeskFolder, AStateEntryRestoresItsValues)
{
    addFile("news.tesk", NewsFile);
    auto entry = parsed(StateEntry);
    auto document = TeskStateCodec::read(*entry, StateFormat::Current, teskFolder(), Now);
    ASSERT_TRUE(document);
    TileLayout layout = document->layout();
    EXPECT_EQ(layout.nx, 3);
    EXPECT_EQ(layout.ny, -2);
    EXPECT_EQ(layout.zx, -1);
    EXPECT_EQ(layout.zh, 9u);
    EXPECT_TRUE(document->isFresh());
    EXPECT_EQ(document->lastRefresh(), 1699990000u);
    EXPECT_TRUE(document->alertRules().alertOnNew());
    EXPECT_TRUE(document->alertRules().alertOnChanged());
    EXPECT_EQ(document->dynamicPreferences().value("query"), "a<b");
    EXPECT_EQ(document->dynamicPreferences().value("tricky"), "x]]>y");
    EXPECT_EQ(document->dynamicPreferences().value("empty"), "");

    // Items are split by their state value: state 1 reads as a visited, visible item and state 2
    // as a removed one.
    ASSERT_EQ(document->visibleItems().count(), 1u);
    ASSERT_EQ(document->removedItems().count(), 1u);
    TeskItem* item = document->visibleItems().at(0);
    EXPECT_EQ(item->title(), "Q&A: <b>rain</b> & more");
    EXPECT_EQ(item->link(), "http://x/?a=1&b=2");
    EXPECT_EQ(item->iid(), "<42>");
    EXPECT_EQ(item->extra(), "a&b");
    EXPECT_EQ(item->note(), LongNote);
    EXPECT_TRUE(item->visited());
    EXPECT_EQ(item->creation(), 1699990000u);
    // Restored items never alert, though the title holds a keyword and new items alert.
    EXPECT_FALSE(item->alerting());
    EXPECT_FALSE(document->alerting());
    // The keyword rules are still enabled, so restoring items keeps the rules in force without
    // raising an alert.
    EXPECT_TRUE(document->alertRules().keywords()->enabled());
    EXPECT_EQ(document->removedItems().at(0)->note(), "x]]>y");
    EXPECT_TRUE(document->removedItems().at(0)->removed());
}

// An earlier-format entry lowers the normal-view x by one (5 becomes 4) and the zoomed x by one (0
// becomes -1), while both y values stay 5. The same entry read in the current format keeps nx at
// 5.
TEST_F(TeskFolder, AnEntryOfAnEarlierVersionCountsColumnsFromOne)
{
    addFile("a.tesk", "<tesk/>");
    auto entry = parsed("<tesk><file>a.tesk</file><nx>5</nx><ny>5</ny><zx>0</zx><zy>5</zy></tesk>");
    auto earlier = TeskStateCodec::read(*entry, StateFormat::Earlier, teskFolder(), Now);
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->layout().nx, 4);
    EXPECT_EQ(earlier->layout().ny, 5);
    EXPECT_EQ(earlier->layout().zx, -1);
    EXPECT_EQ(earlier->layout().zy, 5);
    auto current = TeskStateCodec::read(*entry, StateFormat::Current, teskFolder(), Now);
    EXPECT_EQ(current->layout().nx, 5);
}

// A fragment of layout elements added to an entry, and the zoomed width and height that reading it
// should give.
struct ZoomSizeCase
{
    const char* sizes;
    uint32_t zw;
    uint32_t zh;
};

// An empty fragment would print as nothing, so it is shown as "no sizes".
void PrintTo(const ZoomSizeCase& c, std::ostream* out)
{
    *out << (*c.sizes ? c.sizes : "no sizes");
}

class ZoomedSize : public testing::TestWithParam<ZoomSizeCase>
{
};

// Zoomed width and height given in the entry are kept as they are (nw 5 with zw 9 and zh 1 gives 9
// by 1). Otherwise the normal size is used (5 by 3). When that is also absent or zero, the size is
// 7 by 2.
TEST_P(ZoomedSize, FallsBackToTheNormalSizeThenSevenByTwo)
{
    // This parameterized check does not use the TeskFolder fixture, so it makes its own folder and
    // appends the slash itself.
    TemporaryFolder folder;
    writeFile(folder.file("a.tesk"), "<tesk/>");
    auto entry = parsed(std::string("<tesk><file>a.tesk</file>") + GetParam().sizes + "</tesk>");
    auto document = TeskStateCodec::read(*entry, StateFormat::Current, folder.path() + "/", Now);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->layout().zw, GetParam().zw);
    EXPECT_EQ(document->layout().zh, GetParam().zh);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomedSize,
    testing::Values(ZoomSizeCase { "", 7, 2 }, ZoomSizeCase { "<nw>0</nw><nh>0</nh>", 7, 2 },
        ZoomSizeCase { "<nw>5</nw><nh>3</nh>", 5, 3 },
        ZoomSizeCase { "<nw>5</nw><zw>9</zw><zh>1</zh>", 9, 1 }));

// An entry with no file element, or one naming a file that is not in the folder, makes read return
// an empty pointer.
TEST_F(TeskFolder, AnEntryWithoutFileOrWithAFileNotInTheFolderGivesNoDocument)
{
    addFile("a.tesk", "<tesk/>");
    EXPECT_FALSE(
        TeskStateCodec::read(*parsed("<tesk><nx>1</nx></tesk>"), StateFormat::Current, teskFolder(), Now));
    EXPECT_FALSE(TeskStateCodec::read(
        *parsed("<tesk><file>b.tesk</file></tesk>"), StateFormat::Current, teskFolder(), Now));
}

// A last refresh later than Now is clamped to Now. With none given, it is Now minus 4 × 3600
// seconds (four hours earlier), and the document has no keyword rules and is not fresh.
TEST_F(TeskFolder, TheLastRefreshIsNeverInTheFutureAndWithoutOneTheTeskIsDue)
{
    addFile("a.tesk", "<tesk/>");
    auto future = TeskStateCodec::read(
        *parsed("<tesk><file>a.tesk</file><lastrefresh>1800000000</lastrefresh></tesk>"),
        StateFormat::Current, teskFolder(), Now);
    EXPECT_EQ(future->lastRefresh(), Now);
    auto missing = TeskStateCodec::read(
        *parsed("<tesk><file>a.tesk</file></tesk>"), StateFormat::Current, teskFolder(), Now);
    EXPECT_EQ(missing->lastRefresh(), Now - 4 * 3600);
    EXPECT_EQ(missing->alertRules().keywords(), nullptr);
    EXPECT_FALSE(missing->isFresh());
}

// The record with only a link and no title is dropped, and the two titled records keep their
// order. A creation time later than Now is clamped to Now, and a missing creation time reads as 0.
TEST_F(TeskFolder, ItemRecordsWithoutTitleAreDroppedAndFutureCreationsClamped)
{
    addFile("a.tesk", "<tesk/>");
    auto document
        = TeskStateCodec::read(*parsed("<tesk><file>a.tesk</file><items>"
                                       "<item><link>http://x</link><creation>5</creation></item>"
                                       "<item><title>t</title><creation>1800000000</creation></item>"
                                       "<item><title>u</title></item>"
                                       "</items></tesk>"),
            StateFormat::Current, teskFolder(), Now);
    ASSERT_EQ(document->visibleItems().count(), 2u);
    EXPECT_EQ(document->visibleItems().at(0)->creation(), Now);
    EXPECT_EQ(document->visibleItems().at(1)->creation(), 0u);
}

// A document that was never loaded or read writes zeros for every layout value, empty overrides,
// visible true (with no tile), fresh false and an empty items block. Compared with the full entry,
// the tesklocation, alerts and dynprefs lines are left out.
TEST_F(TeskFolder, AMinimalDocumentWritesOnlyTheAlwaysPresentLines)
{
    TeskDocument document("a.tesk");
    document.setLastRefresh(12);
    EXPECT_EQ(written([&](MarkupWriter& writer) { TeskStateCodec::write(document, writer, 1); }),
        "\t<tesk>\r\n"
        "\t\t<file>a.tesk</file>\r\n"
        "\t\t<nx>0</nx><ny>0</ny><nw>0</nw><nh>0</nh><zx>0</zx><zy>0</zy><zw>0</zw><zh>0</zh>\r\n"
        "\t\t<aoverride></aoverride>\r\n"
        "\t\t<boverride></boverride>\r\n"
        "\t\t<visible>true</visible>\r\n"
        "\t\t<fresh>false</fresh>\r\n"
        "\t\t<lastrefresh>12</lastrefresh>\r\n"
        "\t\t<items>\r\n"
        "\t\t</items>\r\n"
        "\t</tesk>");
}

// At indent 0 the record's fields get one tab. A note holding CRLF is written unchanged inside
// character data, and it reads back with bare line feeds. The item has no link, iid or extra, and
// no lines appear for them.
TEST(ItemRecord, ANoteWithCarriageReturnsReadsBackWithLineFeeds)
{
    TeskDocument document("a.tesk");
    // The second argument is the creation time, which the record writes as 7.
    TeskItem item(document, 7);
    item.setTitleAsRead("t");
    item.setNote("a\r\nb");
    std::string record = written([&](MarkupWriter& writer) { TeskStateCodec::writeItem(item, writer, 0); });
    EXPECT_EQ(record,
        "<item>\r\n\t<title>t</title>\r\n\t<note><![CDATA[a\r\nb]]></note>\r\n\t<creation>7</creation>\r\n</"
        "item>");
    auto read = TeskStateCodec::readItem(document, *parsed(record), Now);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->note(), "a\nb");
}

// A title as a feed delivers it, and the single line the item should store.
struct TitleCase
{
    const char* delivered;
    const char* stored;
};

void PrintTo(const TitleCase& c, std::ostream* out)
{
    *out << c.delivered;
}

class DeliveredTitle : public testing::TestWithParam<TitleCase>
{
};

// setTitle decodes entities, strips markup and collapses whitespace, including CRLF, into single
// spaces. Decoding repeats until no entity is left, so "&amp;lt;i&amp;gt;x" becomes markup that is
// stripped, leaving "x". Character data is unwrapped, and a lone "<" followed by a space is kept
// as text.
TEST_P(DeliveredTitle, IsDecodedAndCollapsedToOneLine)
{
    TeskDocument document("a.tesk");
    TeskItem item(document);
    item.setTitle(GetParam().delivered);
    EXPECT_EQ(item.title(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeliveredTitle,
    testing::Values(TitleCase { "A &amp; B", "A & B" }, TitleCase { "  <b>Bold</b>\r\n  news ", "Bold news" },
        TitleCase { "&amp;lt;i&amp;gt;x", "x" }, TitleCase { "<![CDATA[raw]]>", "raw" },
        TitleCase { "a < b", "a < b" }));

// Keyword matching ignores case: "rain" matches "Rain tonight", and the item and its document both
// alert. In a separate document, a title without the keyword stays quiet.
TEST(DeliveredTitle, AlertsWhenTheNewTitleMatchesAKeywordTheOldDidNot)
{
    TeskDocument document("a.tesk");
    document.alertRules().setKeywords("rain");
    TeskItem item(document);
    item.setTitle("Rain tonight");
    EXPECT_TRUE(item.alerting());
    EXPECT_TRUE(document.alerting());

    TeskDocument other("b.tesk");
    other.alertRules().setKeywords("rain");
    TeskItem quiet(other);
    quiet.setTitle("Sunny");
    EXPECT_FALSE(quiet.alerting());
}

}

namespace {

// pathInFolder finds a file whose name differs only in case and returns its real name. loadFile
// and read both accept the lower-case name as well.
TEST_F(TeskFolder, AFileNamedInAnotherCaseIsFoundUnderItsLowerCaseName)
{
    addFile("Morning.TESK", NewsFile);
    EXPECT_EQ(TeskDocument::pathInFolder(teskFolder(), "morning.tesk"), teskFolder() + "Morning.TESK");
    TeskDocument document("morning.tesk");
    EXPECT_TRUE(document.loadFile(teskFolder()));
    EXPECT_TRUE(TeskStateCodec::read(
        *parsed("<tesk><file>morning.tesk</file></tesk>"), StateFormat::Current, teskFolder(), Now));
}

// With no tile attached, a document marked as not shown writes visible false.
TEST_F(TeskFolder, AHiddenTileStaysHiddenWithoutATile)
{
    addFile("a.tesk", "<tesk/>");
    auto document = TeskStateCodec::read(
        *parsed("<tesk><file>a.tesk</file></tesk>"), StateFormat::Current, teskFolder(), Now);
    document->setShownWithoutTile(false);
    EXPECT_NE(written([&](MarkupWriter& writer) {
        TeskStateCodec::write(*document, writer, 0);
    }).find("<visible>false</visible>"),
        std::string::npos);
}

}
