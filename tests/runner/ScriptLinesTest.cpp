/*
 * Tests how ScriptLines turns a line of a Tesk's script into a place for messages. For a script
 * taken from the file, firstLine is the file line where the script starts and locate adds the
 * script line to it. The default script is reported by its own line numbers.
 */
#include "runner/ScriptLines.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptLines, AScriptInCharacterDataIsPlacedAtItsLineInTheFile)
{
    std::string script = "\nfunction onRefresh ()\n{\n  return true;\n}\n";
    std::string file = "<tesk>\r\n<identity><title>T</title></identity>\r\n<teskscript><![CDATA[" + script
        + "]]></teskscript>\r\n</tesk>\r\n";
    ScriptLines lines("t.tesk", file, script, true);
    EXPECT_EQ(lines.firstLine(), 3);
    // Line 4 of the script is "  return true;", on line 6 of the file.
    EXPECT_EQ(lines.locate(4), "t.tesk:6");
    EXPECT_EQ(lines.locate(0), "t.tesk");
}

TEST(ScriptLines, AScriptWrittenWithEntitiesIsPlacedAtItsElement)
{
    std::string file
        = "<tesk>\n\n<teskscript>\nfunction onRefresh () { return 1 &lt; 2; }\n</teskscript>\n</tesk>";
    ScriptLines lines("e.tesk", file, "\nfunction onRefresh () { return 1 < 2; }\n", true);
    EXPECT_EQ(lines.firstLine(), 3);
    EXPECT_EQ(lines.locate(2), "e.tesk:4");
}

TEST(ScriptLines, TheDefaultScriptCountsItsOwnLines)
{
    // With false the script is not from the file, so firstLine is 0 and locate names the line
    // within the default script.
    ScriptLines lines("feed.tesk", "<tesk></tesk>", "function onRefresh ()\n{\n}", false);
    EXPECT_EQ(lines.firstLine(), 0);
    EXPECT_EQ(lines.locate(3), "feed.tesk (default script, line 3)");
}

}
