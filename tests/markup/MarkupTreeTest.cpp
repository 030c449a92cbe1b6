#include "markup/MarkupHandler.h"
#include "markup/MarkupNode.h"
#include "markup/MarkupReader.h"
#include "markup/TreeBuilder.h"
#include "support/MarkupPicture.h"
#include "text/TextBuffer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Records the reader's calls as "<name>", "</name>" and "[text]".
class Recorder final : public MarkupHandler
{
public:
    void onStartTag(std::string_view name) override { calls += "<" + std::string(name) + ">"; }
    void onEndTag(std::string_view name) override { calls += "</" + std::string(name) + ">"; }
    void onText(std::span<char> text) override { calls += "[" + std::string(text.data(), text.size()) + "]"; }
    std::string calls;
};

std::string callsOf(std::string_view markup)
{
    TextBuffer buffer(markup);
    Recorder recorder;
    EXPECT_TRUE(MarkupReader::parse(buffer, recorder));
    return recorder.calls;
}

}

TEST(MarkupReader, TokenisesInPlace)
{
    struct Case
    {
        std::string_view markup;
        std::string_view calls;
    };
    const Case cases[] = {
        { "<a> x <b/></a>", "<a>[ x ]<b/></a>" },
        { "before<a>in</a>after", "[before]<a>[in]</a>" }, // text after the last tag never comes
        { "<a>x<!-- c -->y<!--d-->z</a>", "<a>[xyz]</a>" }, // comments cut, text joined
        { "<a>x<!-- c --></a>", "<a>[x]</a>" },
        { "<a>x<!-- never closed</a>", "<a>[x]" }, // a declaration up to the next ">"
        { "<a>x<!-->y</a>", "<a>[x][y]</a>" }, // "-->" is searched after "<!--"
        { "<!DOCTYPE a><a>x</a>", "<a>[x]</a>" },
        { "<a>drop<![CDATA[keep]]>more</a>", "<a>[keep][more]</a>" }, // text before a section is dropped
        { "<a><![CDATA[<b> & ]]></a>", "<a>[<b> & ]</a>" },
        { "<a><![CDATA[x]]]]><![CDATA[>y]]></a>", "<a>[x]]>y]</a>" }, // adjacent sections join
        { "<a><![CDATA[1]]><![CDATA[2]]><![CDATA[3]]></a>", "<a>[123]</a>" },
        { "<a><![CDATA[1]]> <![CDATA[2]]></a>", "<a>[1][2]</a>" }, // not adjacent: two texts
        { "<a><![CDATA[open", "<a>[open]" },
        { "<a><![CDATA[x]]><![CDATA[open", "<a>[x][open]" },
        { "<a>abc<b", "<a>[<b]" }, // no ">": the rest as text
        { "<a attr=\"1\">x</a >", "<a attr=\"1\">[x]</a >" }, // names are taken whole
        { "<>x</>", "<>[x]</>" },
        { "no tags at all", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(callsOf(c.markup), c.calls) << c.markup;
}

TEST(MarkupReader, FindsASectionMarkerAnywhereAfterTheOpening)
{
    // "<![" counts as a section when "CDATA[" occurs anywhere later; the content starts nine
    // bytes after the "<".
    EXPECT_EQ(callsOf("<a><![if]>12345]]>CDATA[</a>"), "<a>[345][CDATA[]</a>");
    EXPECT_EQ(callsOf("<a><![if]>x</a>"), "<a>[x]</a>");
}

TEST(TreeBuilder, BuildsTheShapesOfUnbalancedAndMixedMarkup)
{
    struct Case
    {
        std::string_view markup;
        std::string_view tree;
    };
    const Case cases[] = {
        // "</a>" names the root: nothing closes, "y" is a second text of "b" (a text after
        // the last tag is never delivered, hence the stray end tag).
        { "<a><b>x</a>y</bogus>", "a?(b?('x' 'y'))" },
        { "<a><b>x</a>y", "a?(b?('x'))" },
        // The root closing while it is the current element closes nothing either.
        { "<r>x</r><v>y</v></r>", "r?('x' v?('y'))" },
        { "<v><v>a</v>b</v><c/></v>", "v?(v?('a') 'b' c/?)" },
        { "<r><note>abc<![CDATA[def]]></note></r>", "r?(note('def'))" },
        { "<r><v><![CDATA[ab]]> cd </v></r>", "r?(v?('ab cd'))" },
        { "<note>line one\r\n\r\nline two</note>", "note('line one\n\nline two')" },
        { "<title>  A   B \t C  </title>", "title('A B C')" },
        { "<x>a<!-- c -->b</x>", "x?('ab')" },
        { "<teskscript><![CDATA[ if (a<b) x(); ]]></teskscript>", "teskscript(' if (a<b) x(); ')" },
        { "<teskscript>\n  keep  \n</teskscript>", "teskscript('\n  keep  \n')" },
        { "<help/>", "help/?" },
        // "help/" is never closed: what follows lies inside it.
        { "<tesk><help/><help>x</help></tesk>", "tesk(help/?(help('x')))" },
        { "<r><unknown>content<title>t</title></unknown></r>", "r?(unknown?('content' title('t')))" },
        // An end tag closes everything inside the element it names.
        { "<tesk><items><item><title>t</items><name>n</name></tesk>",
            "tesk(items(item(title('t'))) name('n'))" },
        { "<tesk><tesk><title>t</tesk><name>n</name></tesk>", "tesk(tesk(title('t')) name('n'))" },
        // An end tag of nothing open changes nothing, but a later text is a new node.
        { "<tesk><title>x</bogus>y</tesk>", "tesk(title('x' 'y'))" },
        { "<tesk><title>a</title></tesk><name>n</name>", "tesk(title('a') name('n'))" },
        { "<tesk>  \r\n\t<title>a</title>\r\n</tesk>", "tesk(title('a'))" },
        // Adjacent character-data sections are one text, normalised once.
        { "<r><v><![CDATA[x ]]]]><![CDATA[> y]]></v></r>", "r?(v?('x ]]> y'))" },
        { "<teskscript><![CDATA[ a[b[0]]]]><![CDATA[> 1; ]]></teskscript>", "teskscript(' a[b[0]]> 1; ')" },
        { "<note><![CDATA[a\r\n\r\nb]]]]><![CDATA[>c]]></note>", "note('a\n\nb]]>c')" },
        { "<r><note>a\nb</note>x\n\ny</r>", "r?(note('a\nb') 'x y')" },
        // A text after a text joins it; the joined whole is collapsed to one line.
        { "<r><v><![CDATA[a ]]>  b  <![CDATA[ c]]>d</v></r>", "r?(v?('a cd'))" },
        { "<note><![CDATA[a\n\nb]]> c\nd</note>", "note('a b c d')" },
        { "<teskscript><![CDATA[ x ]]> y </teskscript>", "teskscript('x y')" },
        { "<r><v><![CDATA[x]]>\ty</v><v>z</v></r>", "r?(v?('x y') v?('z'))" },
        { "text only", "(none)" },
        { "<a>abc<b", "a?('<b')" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(treeOf(c.markup), c.tree) << c.markup;
}

TEST(TreeBuilder, JoinsManyPiecesInLinearTime)
{
    // Every section after the first is appended to the same text node.
    const int pieces = 300000;
    std::string markup = "<r><v>";
    for (int i = 0; i < pieces; ++i)
        markup += "<![CDATA[x]]> ";
    markup += "</v></r>";
    TextBuffer buffer(markup);
    auto root = parseMarkup(buffer);
    ASSERT_TRUE(root);
    auto value = root->firstChild()->value();
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, std::string(pieces, 'x'));
}

TEST(TreeBuilder, SurvivesDeepNestingAndManyStrayEndTags)
{
    // Deep trees are built, searched and deleted without recursion, and end tags that match
    // nothing open cost no walk up the tree.
    const int depth = 200000;
    std::string markup = "<tesk>";
    for (int i = 0; i < depth; ++i)
        markup += "<item>";
    for (int i = 0; i < depth; ++i)
        markup += "</title></tesk>";
    markup += "x";
    for (int i = 0; i < depth; ++i)
        markup += "</item>";
    markup += "<name>n</name>";
    TextBuffer buffer(markup);
    auto root = parseMarkup(buffer);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->tag(), TagId::tesk);
    EXPECT_EQ(root->textAt("name"), "n");
    const MarkupNode* deepest = root.get();
    while (deepest->firstChild() && deepest->firstChild()->isElement())
        deepest = deepest->firstChild();
    EXPECT_EQ(deepest->value(), "x");
}

TEST(TreeBuilder, TextsEndWhereTheyEndThoughTheyStayInTheBuffer)
{
    // Texts shrink in place when comments are cut, sections joined and blanks collapsed: the
    // bytes left behind them must not read as part of them.
    struct Case
    {
        std::string_view markup;
        std::string_view value;
        long number;
    };
    const Case cases[] = {
        { "<r><nx>1<!--x-->23456789</nx></r>", "123456789", 123456789 },
        { "<r><nx><![CDATA[12]]><![CDATA[34]]>5678</nx></r>", "12345678", 12345678 },
        { "<r><nx><![CDATA[1]]>2<!---->3</nx></r>", "123", 123 },
        { "<r><nx>  4   5678  </nx></r>", "4 5678", 4 }, { "<r><nx>7<x>8</x></nx></r>", "7", 7 },
        { "<r><nx><![CDATA[9]]>", "9", 9 }, // an open section runs to the end of the buffer
    };
    for (const auto& c : cases) {
        TextBuffer buffer(c.markup);
        auto root = parseMarkup(buffer);
        ASSERT_TRUE(root) << c.markup;
        EXPECT_EQ(root->valueAt(TagId::nx), c.value) << c.markup;
        EXPECT_EQ(root->longAt(-1, TagId::nx), c.number) << c.markup;
        EXPECT_EQ(std::strlen(root->valueAt(TagId::nx)->data()), c.value.size()) << c.markup;
    }
}

TEST(TreeBuilder, ABuilderLeftBeforeItsTreeIsTakenFreesTheTreeRootFirst)
{
    // As when reading stops halfway: the root's own children lie in the builder's arena, so
    // the root must go before the arena does (tools/test-sanitized sees any read of freed nodes).
    char text[] = "kept";
    for (int depth : { 1, 3, 50 }) {
        TreeBuilder builder;
        builder.onStartTag("tesk");
        for (int i = 0; i < depth; ++i) {
            builder.onStartTag("items");
            builder.onText(std::span<char>(text, 4));
            builder.onStartTag("odd");
        }
    }
    SUCCEED();
}

TEST(TreeBuilder, TheTreeKeepsTheBufferItWasParsedFrom)
{
    std::unique_ptr<MarkupNode> root;
    {
        TextBuffer buffer(std::string_view("<tesk><title> kept </title><odd>x</odd></tesk>"));
        root = parseMarkup(buffer);
        EXPECT_TRUE(buffer.isEmpty());
    }
    ASSERT_TRUE(root);
    EXPECT_EQ(root->textAt(TagId::title), "kept");
    EXPECT_EQ(root->lastChild()->text(), "odd");
    EXPECT_EQ(root->lastChild()->value(), "x");

    // A buffer that borrows its storage is copied: the storage stays as it was.
    char borrowed[] = "<tesk><title> own </title></tesk>";
    TextBuffer view;
    view.adopt(borrowed, TextBuffer::Ownership::Borrowed);
    root = parseMarkup(view);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->textAt(TagId::title), "own");
    EXPECT_STREQ(borrowed, "<tesk><title> own </title></tesk>");
}
