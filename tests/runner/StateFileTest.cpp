/*
 * Tests StateFile, which reads a preferences file of <tesk> entries, hands out the entry for a
 * Tesk file, and writes the file back with the entries of the documents it was given. The calls go
 * read, then entryFor or entries, then setDocuments, then write, and a second StateFile reads the
 * result back. StateText holds settings and two entries, so the tests can check that the run's own
 * entry is replaced while another Tesk's entry comes back character for character with
 * Others::Keep, or is dropped with Others::Drop.
 */
#include "runner/StateFile.h"

#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "docs/TeskStateCodec.h"
#include "markup/MarkupNode.h"
#include "net/NetworkSettings.h"
#include "prefs/Settings.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

namespace {

constexpr uint32_t Now = 1'700'000'000;

// A minimal Tesk whose file name matches the second entry of StateText.
const std::string TeskText
    = "<tesk><identity><title>News</title></identity>"
      "<locations><contentsource>http://127.0.0.1:1/feed</contentsource></locations></tesk>";

// A preferences file with a proxy setting, the entry of news.tesk and the entry of another
// Tesk that lives elsewhere.
const std::string StateText
    = "<nimbrel>\r\n"
      "\t<settings>\r\n"
      "\t\t<timeout>40</timeout>\r\n"
      "\t\t<autoremovefreq>3</autoremovefreq>\r\n"
      "\t\t<proxtype>2</proxtype>\r\n"
      "\t\t<proxaddr>http://127.0.0.1</proxaddr>\r\n"
      "\t\t<proxport>3128</proxport>\r\n"
      "\t</settings>\r\n"
      "\t<tesk>\r\n"
      "\t\t<file>other.tesk</file>\r\n"
      "\t\t<nx>2</nx><ny>1</ny><nw>7</nw><nh>2</nh><zx>2</zx><zy>1</zy><zw>9</zw><zh>6</zh>\r\n"
      "\t\t<aoverride>AB</aoverride>\r\n"
      "\t\t<alerts>\r\n"
      "\t\t\t<keywords>rain \"new york\"</keywords>\r\n"
      "\t\t</alerts>\r\n"
      "\t\t<dynprefs>\r\n"
      "\t\t\t<pref><name>city</name><value><![CDATA[a<b]]></value></pref>\r\n"
      "\t\t</dynprefs>\r\n"
      "\t\t<items>\r\n"
      "\t\t\t<item>\r\n"
      "\t\t\t\t<title><![CDATA[Fish & Chips]]></title>\r\n"
      "\t\t\t\t<note><![CDATA[line one\nline two]]></note>\r\n"
      "\t\t\t\t<creation>1699990000</creation>\r\n"
      "\t\t\t</item>\r\n"
      "\t\t</items>\r\n"
      "\t</tesk>\r\n"
      "\t<tesk>\r\n"
      "\t\t<file>news.tesk</file>\r\n"
      "\t\t<lastrefresh>1699999000</lastrefresh>\r\n"
      "\t\t<alerts>\r\n"
      "\t\t\t<newdata>true</newdata>\r\n"
      "\t\t</alerts>\r\n"
      "\t\t<items>\r\n"
      "\t\t\t<item>\r\n"
      "\t\t\t\t<title>Old headline</title>\r\n"
      "\t\t\t\t<link>http://example.org/1</link>\r\n"
      "\t\t\t\t<state>1</state>\r\n"
      "\t\t\t\t<creation>1699999000</creation>\r\n"
      "\t\t\t</item>\r\n"
      "\t\t</items>\r\n"
      "\t</tesk>\r\n"
      "\r\n"
      "</nimbrel>";

// Each test gets its own TemporaryFolder for the Tesk and state files it writes.
class StateFileTest : public testing::Test
{
protected:
    TemporaryFolder m_folder;
};

TEST_F(StateFileTest, AMissingFileStartsEmptyAndIsCreatedOwnerOnly)
{
    m_folder.write("news.tesk", TeskText);
    StateFile state(m_folder.file("state.xml"), StateFile::Others::Keep);
    // A file that does not exist reads as Missing, not Unreadable, and has no entries.
    EXPECT_EQ(state.read(), StateFile::ReadOutcome::Missing);
    EXPECT_EQ(state.entryFor("news.tesk"), nullptr);

    TeskDocument document("news.tesk");
    // loadFile takes the folder path with a trailing slash.
    ASSERT_TRUE(document.loadFile(m_folder.path() + "/"));
    state.setDocuments({ &document });
    // Writing creates the file even though none existed before.
    ASSERT_TRUE(state.write());

    struct stat info
    {
    };
    ASSERT_EQ(::stat(m_folder.file("state.xml").c_str(), &info), 0);
    // Only the owner's read and write bits may be set.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    StateFile again(m_folder.file("state.xml"), StateFile::Others::Keep);
    ASSERT_EQ(again.read(), StateFile::ReadOutcome::Read);
    EXPECT_NE(again.entryFor("news.tesk"), nullptr);
}

TEST_F(StateFileTest, AFileThatHoldsNoMarkupOrCannotBeReadIsUnreadable)
{
    m_folder.write("junk.xml", "just some text");
    EXPECT_EQ(StateFile(m_folder.file("junk.xml"), StateFile::Others::Keep).read(),
        StateFile::ReadOutcome::Unreadable);
    // The folder itself cannot be read as a file, so it also reads as Unreadable.
    EXPECT_EQ(StateFile(m_folder.path(), StateFile::Others::Keep).read(), StateFile::ReadOutcome::Unreadable);
}

TEST_F(StateFileTest, TheRunsEntryReplacesItsOwnAndOtherEntriesAreKeptAsTheyRead)
{
    m_folder.write("news.tesk", TeskText);
    m_folder.write("state.xml", StateText);
    StateFile state(m_folder.file("state.xml"), StateFile::Others::Keep);
    ASSERT_EQ(state.read(), StateFile::ReadOutcome::Read);
    const MarkupNode* entry = state.entryFor("news.tesk");
    ASSERT_NE(entry, nullptr);
    // TeskStateCodec::read builds the document from the entry, here taking alertOnNew from
    // <newdata>true</newdata>, before the Tesk file itself is loaded.
    std::unique_ptr<TeskDocument> document
        = TeskStateCodec::read(*entry, state.format(), m_folder.path() + "/", Now);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->loadFile(m_folder.path() + "/"));
    EXPECT_TRUE(document->alertRules().alertOnNew());
    auto item = std::make_unique<TeskItem>(*document, Now);
    item->setTitle("New headline");
    item->setFresh(true);
    // Index 0 puts the new item before the restored one, and the written order is checked below.
    document->addItem(std::move(item), 0);

    // The file keeps the network settings it was read with, whatever the run used.
    state.setDocuments({ document.get() });
    ASSERT_TRUE(state.write());

    StateFile again(m_folder.file("state.xml"), StateFile::Others::Keep);
    ASSERT_EQ(again.read(), StateFile::ReadOutcome::Read);
    // fileNetwork gives the proxy and timeout values as they were read from the file.
    EXPECT_EQ(again.settings().fileNetwork().proxyAddress, "http://127.0.0.1");
    EXPECT_EQ(again.settings().fileNetwork().proxyPort, 3128);
    EXPECT_EQ(again.settings().fileNetwork().timeout, 40u);
    CollectionSettings collection;
    again.settings().readCollectionKeys(collection);
    // autoremovefreq 3 reads back as 3 days of automatic removal.
    EXPECT_EQ(collection.autoRemoveDays, 3);

    std::vector<const MarkupNode*> entries = again.entries();
    // Entries keep the file's order: other.tesk first, then news.tesk, replaced where it stood.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->textAt(TagId::file), "other.tesk");
    EXPECT_EQ(entries[1]->textAt(TagId::file), "news.tesk");

    // The other Tesk's entry reads back as it was, markup characters and line feeds included.
    const MarkupNode& other = *entries[0];
    // zw was 9 in the source and still is.
    EXPECT_EQ(other.intAt(0, TagId::zw), 9);
    EXPECT_EQ(other.textAt(TagId::aoverride), "AB");
    EXPECT_EQ(other.textAt({ TagId::alerts, TagId::keywords }), "rain \"new york\"");
    EXPECT_EQ(other.textAt({ TagId::dynprefs, TagId::pref, TagId::value }), "a<b");
    EXPECT_EQ(other.textAt({ TagId::items, TagId::item, TagId::title }), "Fish & Chips");
    EXPECT_EQ(other.textAt({ TagId::items, TagId::item, TagId::note }), "line one\nline two");

    // The run's entry holds the new item first, then the old, still visited.
    const MarkupNode* items = entries[1]->find(TagId::items);
    ASSERT_NE(items, nullptr);
    const MarkupNode* first = items->firstChild();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->textAt(TagId::title), "New headline");
    const MarkupNode* second = first->nextSibling();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->textAt(TagId::title), "Old headline");
    // The restored item keeps state 1.
    EXPECT_EQ(second->intAt(0, TagId::state), 1);
    EXPECT_EQ(entries[1]->textAt({ TagId::alerts, TagId::newdata }), "true");
}

TEST_F(StateFileTest, EntriesOfOtherTesksCanBeDroppedAsNimbrelDropsEntriesWhoseFileIsGone)
{
    m_folder.write("news.tesk", TeskText);
    m_folder.write("state.xml", StateText);
    // With Others::Drop only the given documents' entries are written, so other.tesk's entry is
    // gone even though it was read.
    StateFile state(m_folder.file("state.xml"), StateFile::Others::Drop);
    ASSERT_EQ(state.read(), StateFile::ReadOutcome::Read);
    TeskDocument document("news.tesk");
    ASSERT_TRUE(document.loadFile(m_folder.path() + "/"));
    state.setDocuments({ &document });
    ASSERT_TRUE(state.write());
    StateFile again(m_folder.file("state.xml"), StateFile::Others::Keep);
    ASSERT_EQ(again.read(), StateFile::ReadOutcome::Read);
    ASSERT_EQ(again.entries().size(), 1u);
    EXPECT_EQ(again.entries()[0]->textAt(TagId::file), "news.tesk");
}

}

namespace {

// Searches direct children only and answers the first element whose text() equals the name, which
// is how this test finds a tag by its name.
const MarkupNode* childNamed(const MarkupNode* node, std::string_view name)
{
    for (const MarkupNode* child = node->firstChild(); child; child = child->nextSibling()) {
        if (child->isElement() && child->text() == name)
            return child;
    }
    return nullptr;
}

TEST_F(StateFileTest, AnotherTesksEntryNestedDeeperThanAnyStackIsWrittenBackWhole)
{
    // 100000 levels, so a reader or writer that used some stack per level could run out; the test
    // expects the entry to come back whole.
    constexpr int depth = 100000;
    std::string nested;
    for (int i = 0; i < depth; ++i)
        nested += "<level>";
    nested += "<bottom>reached</bottom><after>too</after>";
    for (int i = 0; i < depth; ++i)
        nested += "</level>";
    const std::string deepEntry = "<tesk><file>deep.tesk</file><extra>" + nested + "</extra></tesk>";
    m_folder.write("state.xml", "<nimbrel>" + deepEntry + "</nimbrel>");

    StateFile state(m_folder.file("state.xml"), StateFile::Others::Keep);
    ASSERT_EQ(state.read(), StateFile::ReadOutcome::Read);
    ASSERT_TRUE(state.write());

    // Indentation stops growing, so the file stays about as long as the entry's own markup.
    const std::string written = m_folder.read("state.xml");
    // The markup is about 15 characters per level, so about 1.5 million, and the limit is about 9
    // million. A tab more per level would add on the order of 10^10 characters.
    EXPECT_LT(written.size(), deepEntry.size() * 6);
    StateFile again(m_folder.file("state.xml"), StateFile::Others::Keep);
    ASSERT_EQ(again.read(), StateFile::ReadOutcome::Read);
    const MarkupNode* entry = again.entryFor("deep.tesk");
    ASSERT_NE(entry, nullptr);
    const MarkupNode* node = childNamed(entry, "extra");
    ASSERT_NE(node, nullptr);
    // Goes down one <level> per step; node becomes null and the loop stops early if a level is
    // missing.
    for (int i = 0; i < depth && node; ++i)
        node = childNamed(node, "level");
    ASSERT_NE(node, nullptr);
    const MarkupNode* bottom = childNamed(node, "bottom");
    const MarkupNode* after = childNamed(node, "after");
    ASSERT_TRUE(bottom && after);
    // Both leaves at the bottom keep their text.
    EXPECT_EQ(bottom->value(), "reached");
    EXPECT_EQ(after->value(), "too");
}

}
