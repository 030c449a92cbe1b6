/*
 * Tests a writer that builds a markup file line by line and puts it at its target path only on
 * close, checking each result by reading the file back. A fixture gives every test a fresh
 * temporary folder, lists its entries so a test can prove nothing else was left behind, and
 * removes them afterwards. Each test calls open, then a mix of element, text, number and
 * character-data writes, then close. The expected bytes show CRLF line ends, one tab per
 * indentation level and CDATA sections around values that hold markup characters; further tests
 * cover unopened writers, file size limits, permissions, symbolic links and round trips through
 * readMarkupFile.
 */
#include "markup/MarkupWriter.h"
#include "markup/MarkupNode.h"
#include "markup/TreeBuilder.h"
#include "text/TextBuffer.h"

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class MarkupWriterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array;
        // on failure it returns null and the test stops before m_folder is set.
        char pattern[] = "/tmp/nimbrel-writer-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        m_folder = pattern;
    }
    void TearDown() override
    {
        // Removes each entry the listing returns, then the folder, which rmdir removes only once
        // it is empty.
        for (const auto& name : entries())
            ::unlink((m_folder + "/" + name).c_str());
        ::rmdir(m_folder.c_str());
    }

    std::string path(const std::string& name) const { return m_folder + "/" + name; }

    // Gives an empty list when the folder cannot be opened.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(m_folder.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                std::string name = entry->d_name;
                if (name != "." && name != "..")
                    names.push_back(name);
            }
            ::closedir(dir);
        }
        // Sorted so that comparisons with expected vectors do not depend on the order readdir
        // returns.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Binary mode keeps CRLF pairs as written; a missing file reads as an empty string.
    static std::string contentOf(const std::string& file)
    {
        std::ifstream stream(file, std::ios::binary);
        std::stringstream content;
        content << stream.rdbuf();
        return content.str();
    }

    // Creates the file or truncates an existing one before writing.
    static void put(const std::string& file, const std::string& content)
    {
        std::ofstream(file, std::ios::binary) << content;
    }

private:
    std::string m_folder;
};

}

TEST_F(MarkupWriterTest, WritesTheLinesOfAFile)
{
    MarkupWriter writer;
    ASSERT_TRUE(writer.open(path("out.xml")));
    EXPECT_TRUE(writer.openElement(0, "settings"));
    EXPECT_TRUE(writer.indent(1));
    EXPECT_TRUE(writer.writeText("<v>"));
    EXPECT_TRUE(writer.writeInt(-42));
    EXPECT_TRUE(writer.writeText(" "));
    EXPECT_TRUE(writer.writeUnsigned(4294967295u));
    EXPECT_TRUE(writer.writeText(" "));
    EXPECT_TRUE(writer.writeByte(255));
    EXPECT_TRUE(writer.writeText(" "));
    EXPECT_TRUE(writer.writeBool(false));
    EXPECT_TRUE(writer.writeText("</v>"));
    // newline(2) ends the line with two CRLF pairs, which gives the blank line in the expected
    // output.
    EXPECT_TRUE(writer.newline(2));
    // "A & B" holds an ampersand, so it is written as a CDATA section; "plain" on the next line
    // has no markup character and is written bare.
    EXPECT_TRUE(writer.writeElement(1, "title", "A & B"));
    EXPECT_TRUE(writer.writeElement(1, "name", "plain"));
    EXPECT_TRUE(writer.writeIntElement(1, "nx", 0));
    EXPECT_TRUE(writer.writeUnsignedElement(1, "date", 1700000000u));
    // Level 2 gives two tabs, whatever level the enclosing element used.
    EXPECT_TRUE(writer.writeBoolElement(2, "visible", true));
    EXPECT_TRUE(writer.closeElement(0, "settings"));
    EXPECT_TRUE(writer.close());
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(contentOf(path("out.xml")),
        "<settings>\r\n"
        "\t<v>-42 4294967295 255 false</v>\r\n\r\n"
        "\t<title><![CDATA[A & B]]></title>\r\n"
        "\t<name>plain</name>\r\n"
        "\t<nx>0</nx>\r\n"
        "\t<date>1700000000</date>\r\n"
        "\t\t<visible>true</visible>\r\n"
        "</settings>\r\n");
    // Only the target remains after close, so no intermediate file stays in the folder.
    EXPECT_EQ(entries(), std::vector<std::string> { "out.xml" });
}

TEST_F(MarkupWriterTest, WritesSeveralElementsOnOneLineAndKeepsLineEndsOfMultilineValues)
{
    MarkupWriter writer;
    ASSERT_TRUE(writer.open(path("out.xml")));
    EXPECT_TRUE(writer.indent(1));
    // Inline writes add neither indentation nor a line end: all four land on the line begun by
    // indent(1) until newline().
    EXPECT_TRUE(writer.writeInlineInt("nx", -3));
    EXPECT_TRUE(writer.writeInlineUnsigned("nw", 4294967295u));
    EXPECT_TRUE(writer.writeInlineElement("name", "a<b"));
    EXPECT_TRUE(writer.writeInlineElement("value", "plain"));
    EXPECT_TRUE(writer.newline());
    EXPECT_TRUE(writer.writeMultilineElement(1, "note", "one line"));
    // A value with a line break goes into CDATA and keeps its bare "\n"; only the writer's own
    // line ends are CRLF.
    EXPECT_TRUE(writer.writeMultilineElement(1, "note", "line one\nline two"));
    // "]]>" inside the value is split across two sections, so the first ends after "x]]" and the
    // second begins with ">", and no section end appears inside the data.
    EXPECT_TRUE(writer.writeMultilineElement(1, "note", "x]]>y"));
    EXPECT_TRUE(writer.close());
    EXPECT_EQ(contentOf(path("out.xml")),
        "\t<nx>-3</nx><nw>4294967295</nw><name><![CDATA[a<b]]></name><value>plain</value>\r\n"
        "\t<note>one line</note>\r\n"
        "\t<note><![CDATA[line one\nline two]]></note>\r\n"
        "\t<note><![CDATA[x]]]]><![CDATA[>y]]></note>\r\n");
}

TEST_F(MarkupWriterTest, EveryOperationFailsWhenNotOpen)
{
    MarkupWriter writer;
    EXPECT_FALSE(writer.writeText("x"));
    EXPECT_FALSE(writer.writeInt(1));
    EXPECT_FALSE(writer.writeBool(true));
    EXPECT_FALSE(writer.indent(1));
    EXPECT_FALSE(writer.newline());
    EXPECT_FALSE(writer.writeCdata("x"));
    EXPECT_FALSE(writer.close());
    // open fails when the folder does not exist and leaves the writer closed.
    EXPECT_FALSE(writer.open(path("missing-folder/out.xml")));
    EXPECT_FALSE(writer.isOpen());
}

TEST_F(MarkupWriterTest, TheTargetChangesOnlyOnClose)
{
    put(path("prefs.xml"), "old");
    {
        MarkupWriter writer;
        ASSERT_TRUE(writer.open(path("prefs.xml")));
        EXPECT_TRUE(writer.writeText("new"));
        // Before close the target still holds its old content, so the written bytes go somewhere
        // else until then.
        EXPECT_EQ(contentOf(path("prefs.xml")), "old");
        EXPECT_FALSE(writer.open(path("other.xml"))); // one file at a time
    } // destroyed while open: the new content is dropped
    // Destroying a writer that is still open drops what it wrote and leaves no extra file in the
    // folder.
    EXPECT_EQ(contentOf(path("prefs.xml")), "old");
    EXPECT_EQ(entries(), std::vector<std::string> { "prefs.xml" });

    MarkupWriter writer;
    ASSERT_TRUE(writer.open(path("prefs.xml")));
    EXPECT_TRUE(writer.writeText("new"));
    EXPECT_TRUE(writer.close());
    EXPECT_EQ(contentOf(path("prefs.xml")), "new");
    EXPECT_EQ(entries(), std::vector<std::string> { "prefs.xml" });
}

TEST_F(MarkupWriterTest, AFailedWriteKeepsThePreviousFile)
{
    put(path("prefs.xml"), "previous content");
    // Limit the size of files this process may write, so that the write fails with EFBIG.
    rlimit saved {};
    // With RLIMIT_FSIZE lowered and SIGXFSZ ignored, a write past 4096 bytes fails with EFBIG
    // instead of ending the process; 200 writes of 1000 bytes go far beyond it.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    MarkupWriter writer;
    bool opened = writer.open(path("prefs.xml"));
    bool allWritten = true;
    std::string line(1000, 'x');
    for (int i = 0; i < 200 && opened; ++i)
        allWritten = writer.writeText(line) && allWritten;
    bool closed = writer.close();

    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(opened);
    EXPECT_FALSE(allWritten);
    EXPECT_FALSE(closed);
    EXPECT_EQ(contentOf(path("prefs.xml")), "previous content");
    EXPECT_EQ(entries(), std::vector<std::string> { "prefs.xml" });
}

TEST_F(MarkupWriterTest, PrivateFilesAreForTheOwnerOnly)
{
    // umask 022 makes the expected 0644 of the normal file independent of the runner's umask;
    // Private must give 0600 regardless.
    mode_t mask = ::umask(022);
    MarkupWriter writer;
    ASSERT_TRUE(writer.open(path("private.xml"), MarkupWriter::Access::Private));
    EXPECT_TRUE(writer.close());
    ASSERT_TRUE(writer.open(path("normal.xml")));
    EXPECT_TRUE(writer.close());
    ::umask(mask);

    struct stat info
    {
    };
    ASSERT_EQ(::stat(path("private.xml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(path("normal.xml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(MarkupWriterTest, ALinkedTargetStaysALink)
{
    put(path("real.xml"), "old");
    ASSERT_EQ(::symlink(path("real.xml").c_str(), path("link.xml").c_str()), 0);
    MarkupWriter writer;
    ASSERT_TRUE(writer.open(path("link.xml")));
    writer.writeText("new");
    EXPECT_TRUE(writer.close());
    struct stat info
    {
    };
    ASSERT_EQ(::lstat(path("link.xml").c_str(), &info), 0);
    // Closing writes through the link: the link stays a link and the file it points to gets the
    // new content.
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(contentOf(path("real.xml")), "new");
}

TEST_F(MarkupWriterTest, CharacterDataReadsBackAsWritten)
{
    // Each value is written twice, once by writeCdata and once by writeValue, and both forms must
    // read back unchanged; the list holds section ends, a nested section opening and an
    // entity-like text.
    const std::string_view values[] = {
        "a<b",
        "x]]>y",
        "]]>",
        "a]]>b]]>c",
        "]]]]>>",
        "&amp; stays",
        "<![CDATA[nested]]>",
        "plain",
    };
    MarkupWriter writer;
    ASSERT_TRUE(writer.open(path("values.xml")));
    writer.openElement(0, "items");
    for (auto value : values) {
        writer.indent(1);
        writer.writeText("<item><title>");
        writer.writeCdata(value);
        writer.writeText("</title><value>");
        writer.writeValue(value);
        writer.writeText("</value></item>");
        writer.newline();
    }
    writer.indent(1);
    writer.writeText("<teskscript>");
    // The script text must come back with its edge blanks, tabs and CRLF intact, unlike ordinary
    // texts, whose blanks are collapsed.
    writer.writeCdata("  if (a[b[0]]>c)\r\n\t\tgo();  ");
    writer.writeText("</teskscript>");
    writer.newline();
    writer.closeElement(0, "items");
    ASSERT_TRUE(writer.close());

    auto root = readMarkupFile(path("values.xml"));
    ASSERT_TRUE(root);
    // The items are siblings in write order, so walking nextSibling pairs each with its value.
    const MarkupNode* item = root->find(TagId::item);
    for (auto value : values) {
        ASSERT_TRUE(item);
        EXPECT_EQ(item->textAt(TagId::title), value);
        EXPECT_EQ(item->textAt(TagId::value), value);
        item = item->nextSibling();
    }
    EXPECT_EQ(root->textAt(TagId::teskscript), "  if (a[b[0]]>c)\r\n\t\tgo();  ");
}

TEST_F(MarkupWriterTest, MissingOrEmptyFilesGiveNoTree)
{
    // A missing file, an empty one and one without tags all give a null tree.
    EXPECT_EQ(readMarkupFile(path("missing.xml")), nullptr);
    put(path("empty.xml"), "");
    EXPECT_EQ(readMarkupFile(path("empty.xml")), nullptr);
    put(path("untagged.xml"), "no tags");
    EXPECT_EQ(readMarkupFile(path("untagged.xml")), nullptr);
}

TEST_F(MarkupWriterTest, LargeWritesPassTheBuffer)
{
    std::string big(300000, 'q');
    MarkupWriter writer;
    ASSERT_TRUE(writer.open(path("big.xml")));
    EXPECT_TRUE(writer.writeText("<a>"));
    // One 300000-byte write must arrive whole and in order between the two short ones.
    EXPECT_TRUE(writer.writeText(big));
    EXPECT_TRUE(writer.writeText("</a>"));
    EXPECT_TRUE(writer.close());
    EXPECT_EQ(contentOf(path("big.xml")), "<a>" + big + "</a>");
}
