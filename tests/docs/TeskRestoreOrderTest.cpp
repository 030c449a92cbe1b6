/*
 * Checks how TeskRestoreOrder picks the order in which tesk files come back. teskFiles lists a
 * folder's tesk files. entries picks, from a parsed state tree, the entries whose file is in that
 * list. filesWithoutTesk then gives the listed files that no entry names. The table test runs each
 * state string through parseMarkup and both calls, and compares file names.
 */
#include "docs/TeskRestoreOrder.h"

#include "markup/MarkupNode.h"
#include "markup/TagId.h"
#include "markup/TreeBuilder.h"
#include "text/TextBuffer.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Reduces entries to their file names so they compare as strings. An entry with no file text shows
// as "(none)", which no expected list contains, so such an entry getting through makes the
// comparison fail.
Names entryFiles(const std::vector<const MarkupNode*>& entries)
{
    Names files;
    for (const MarkupNode* entry : entries)
        files.push_back(entry->textAt(TagId::file).value_or("(none)"));
    return files;
}

}

TEST(TeskRestoreOrder, TheFolderGivesItsTeskFilesInLowerCaseEachOnceByName)
{
    TemporaryFolder folder;
    // An upper-case name, a non-tesk extension and a name with .tesk in the middle. Only the three
    // real tesk files may come back, lowered to a.tesk and sorted by name.
    for (const char* name : { "b.tesk", "A.TESK", "c.tesk", "notes.txt", "c.tesk.bak" })
        folder.write(name, "<tesk/>");
    EXPECT_EQ(TeskRestoreOrder::teskFiles(folder.path()), (Names { "a.tesk", "b.tesk", "c.tesk" }));
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(TeskRestoreOrder::teskFiles(folder.file("missing")).empty());
}

TEST(TeskRestoreOrder, EntriesWhoseFileIsThereComeBackInTheFilesOrderThenTheOtherFilesByName)
{
    struct Case
    {
        const char* name;
        std::string state;
        Names entries;
        Names newFiles;
    };
    // The folder's files as teskFiles returns them: lower case and sorted.
    const Names files { "a.tesk", "b.tesk", "c.tesk" };
    const Case cases[] = {
        { "no state", "", {}, files },
        { "entries in the file's order, the rest by name",
            "<nimbrel><tesk><file>c.tesk</file></tesk><tesk><file>a.tesk</file></tesk></nimbrel>",
            { "c.tesk", "a.tesk" }, { "b.tesk" } },
        { "an entry whose file is gone stays out",
            "<nimbrel><tesk><file>gone.tesk</file></tesk><tesk><file>b.tesk</file></tesk></nimbrel>",
            { "b.tesk" }, { "a.tesk", "c.tesk" } },
        { "two entries naming one file both come back",
            "<nimbrel><tesk><file>b.tesk</file></tesk><tesk><file>b.tesk</file></tesk></nimbrel>",
            { "b.tesk", "b.tesk" }, { "a.tesk", "c.tesk" } },
        { "an entry without a file stays out", "<nimbrel><tesk><title>x</title></tesk></nimbrel>", {},
            files },
        { "the entries follow the settings",
            "<nimbrel><settings><online>true</online></settings><tesk><file>a.tesk</file></tesk></nimbrel>",
            { "a.tesk" }, { "b.tesk", "c.tesk" } },
    };
    for (const Case& c : cases) {
        TextBuffer text { std::string_view(c.state) };
        // An empty state stands for no saved state. entries then gets a null root and must return
        // nothing, which leaves all three files new.
        std::unique_ptr<MarkupNode> root = c.state.empty() ? nullptr : parseMarkup(text);
        std::vector<const MarkupNode*> entries = TeskRestoreOrder::entries(root.get(), files);
        EXPECT_EQ(entryFiles(entries), c.entries) << c.name;
        // filesWithoutTesk is fed entries' own output. In every case each file therefore lands in
        // exactly one of the two lists, and a duplicated entry repeats its file.
        EXPECT_EQ(TeskRestoreOrder::filesWithoutTesk(files, entryFiles(entries)), c.newFiles) << c.name;
    }
}
