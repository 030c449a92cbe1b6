/*
 * Checks splitTopLevel, which takes the top-level tesk elements out of a markup text as separate
 * parts and leaves the rest. The result is compared with parsing the whole text: parsed, the rest
 * must picture like the whole tree with each top-level entry shown as a bare "tesk". Each part
 * must picture like its own entry. When no part is taken, the rest must be the input unchanged.
 */
#include "markup/MarkupSplit.h"
#include "markup/MarkupNode.h"
#include "markup/MarkupReader.h"
#include "markup/TreeBuilder.h"
#include "support/MarkupPicture.h"
#include "text/TextBuffer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Only a tesk element directly under the root counts; deeper ones stay in the rest.
bool isTopLevelEntry(const MarkupNode& node, const MarkupNode& root)
{
    return node.parent() == &root && node.isElement() && node.tag() == TagId::tesk;
}

// The whole tree's picture with its top-level entries left empty, and the entries' own pictures.
void pictureWhole(std::string_view markup, std::string& rest, std::vector<std::string>& parts)
{
    TextBuffer buffer(markup);
    std::unique_ptr<MarkupNode> root = parseMarkup(buffer);
    if (!root) {
        // A text that does not parse has no parts to compare, so the rest's picture is "(none)".
        rest = "(none)";
        return;
    }
    // "?" marks a root whose name is not a known tag, such as r.
    rest = std::string(root->text()) + (root->tag() == TagId::Undefined ? "?" : "");
    std::string children;
    for (const MarkupNode* child = root->firstChild(); child; child = child->nextSibling()) {
        children += children.empty() ? "" : " ";
        if (isTopLevelEntry(*child, *root)) {
            children += "tesk";
            parts.push_back(describe(*child));
        } else {
            children += describe(*child);
        }
    }
    if (!children.empty())
        rest += "(" + children + ")";
}

struct SplitCase
{
    const char* name;
    const char* markup;
    size_t parts;
};

}

// Reading the rest and then each part gives what reading the whole gives, whatever the file
// holds around and inside the parts.
TEST(MarkupSplit, TheRestAndThePartsReadAsTheWholeText)
{
    // Each case gives the number of top-level entries the split must find in its markup.
    const SplitCase cases[] = {
        { "entries after settings",
            "<nimbrel><settings><a>1</a></settings><tesk><file>a.tesk</file><items><item><title>x</title>"
            "</item></items></tesk><tesk><file>b</file></tesk></nimbrel>",
            2 },
        { "texts around entries, joined across a comment",
            "<r>before <tesk>in</tesk> after<!-- c --> more<tesk>two</tesk></r>", 2 },
        { "joined sections and a comment holding a tag inside an entry",
            "<r><tesk><title><![CDATA[a]]]]><![CDATA[>b]]></title><!-- <tesk> --><x>t</x></tesk></r>", 1 },
        { "an entry never closed holds what follows", "<r><tesk><file>a</file><tesk><file>b</file>", 1 },
        { "an inner entry closes before its outer one",
            "<r><tesk><tesk>inner</tesk>tail</tesk><tesk>next</tesk></r>", 2 },
        { "a root of the entries' name", "<tesk><tesk><file>a</file></tesk>t<tesk>b</tesk></tesk>", 2 },
        { "the root's end tag inside an entry closes nothing", "<r><tesk><a>1</r>2</a></tesk></r>", 1 },
        { "entries deeper down stay", "<r><s><tesk>deep</tesk></s><tesk>top</tesk></r>", 1 },
        { "an entry's end tag closes what is open inside it", "<r><tesk><a><b>x</tesk>y<tesk>z</tesk></r>",
            2 },
        { "a tag cut off by the end", "<r><tesk><a>x</a><b", 1 },
        { "a section cut off by the end", "<r><tesk><![CDATA[abc</tesk></r>", 1 },
        { "entries after the root's end tag are still under it", "<r><tesk>a</tesk></r><tesk>b</tesk>", 2 },
        { "names differ by case", "<r><Tesk>x</Tesk><tesk>y</tesk></r>", 1 },
        { "text before the root", "junk<r><tesk>x</tesk></r>", 1 },
        { "a stray section start reads as one through a later mark", "<r><![x]]><tesk>CDATA[</tesk></r>", 0 },
        { "a stray section start inside an entry", "<r><tesk><![x]]>a</tesk><tesk>CDATA[</tesk></r>", 0 },
        { "no root", "only text", 0 },
        { "empty", "", 0 },
    };
    for (const SplitCase& c : cases) {
        std::string wholeRest;
        std::vector<std::string> wholeParts;
        pictureWhole(c.markup, wholeRest, wholeParts);

        MarkupSplit split = splitTopLevel(c.markup, TagId::tesk);
        // A wrong count stops the test, since the part pictures below would be paired wrongly.
        ASSERT_EQ(split.parts.size(), c.parts) << c.name;
        if (c.parts == 0) {
            // Nothing taken out: the text stays whole.
            EXPECT_EQ(split.rest, c.markup) << c.name;
            continue;
        }
        // The rest must read as the whole tree, with the taken entries shown as bare "tesk"
        // elements, as pictureWhole draws them.
        EXPECT_EQ(treeOf(split.rest), wholeRest) << c.name;
        ASSERT_EQ(wholeParts.size(), c.parts) << c.name;
        for (size_t i = 0; i < c.parts; ++i)
            EXPECT_EQ(treeOf(split.parts[i]), wholeParts[i]) << c.name << ", part " << i;
    }
}

// The split leaves its input string unchanged, including comments and split CDATA sections; with
// no tesk present it takes no part, and the rest equals the input.
TEST(MarkupSplit, ReadingTheTagsLeavesTheTextAsItIs)
{
    const std::string markup = "<r>a <!-- c --> b<x><![CDATA[p]]]]><![CDATA[>q]]></x></r>";
    std::string text = markup;
    MarkupSplit split = splitTopLevel(text, TagId::tesk);
    EXPECT_EQ(text, markup);
    EXPECT_EQ(split.rest, markup);
    EXPECT_TRUE(split.parts.empty());
}
