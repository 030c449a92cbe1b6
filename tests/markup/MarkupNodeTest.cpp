/*
 * Tests MarkupNode lookups on a parsed fixture: paths given as slash-separated names or TagId
 * lists, read below the node. It covers typed reads with fallbacks (int, long, unsigned, bool,
 * text), matching a chain of pattern elements, building and clearing trees by hand, and the TagId
 * name table. MarkupNodeLookups parses the fixture in SetUp, and the tests use the tree after that
 * function's TextBuffer is gone.
 */
#include "markup/MarkupNode.h"
#include "markup/TreeBuilder.h"
#include "text/TextBuffer.h"

#include <gtest/gtest.h>

namespace {

// Each settings child holds one edge case for the readers: trailing letters and spaces, a leading
// zero, a 0x prefix, values at and past 32 bits, signs, empty text, a CDATA section and an element
// in place of text.
constexpr std::string_view fixture = R"(<nimbrel>
	<settings>
		<refresh>30</refresh>
		<timeout>99</timeout>
		<alpha>abc</alpha>
		<gridx>  -12xyz </gridx>
		<visible>true</visible>
		<hidden>True</hidden>
		<online>1</online>
		<developer></developer>
		<hue>0x1F</hue>
		<gridy>017</gridy>
		<nx>-1</nx>
		<ny>99999999999</ny>
		<nw>4294967295</nw>
		<nh>4294967296</nh>
		<zw>-5</zw>
		<zh>+7xyz</zh>
		<zx><![CDATA[<b>]]></zx>
		<zy><title>inner</title></zy>
	</settings>
	<tesk><title>one</title></tesk>
	<tesk><items><item><title>deep</title></item></items></tesk>
</nimbrel>)";

class MarkupNodeLookups : public testing::Test
{
protected:
    void SetUp() override
    {
        TextBuffer buffer(fixture);
        m_root = parseMarkup(buffer);
        ASSERT_TRUE(m_root);
    }
    // Only valid after SetUp's ASSERT passed, since m_root may otherwise be null.
    const MarkupNode& root() const { return *m_root; }

private:
    std::unique_ptr<MarkupNode> m_root;
};

}

// intAt reads an optional sign and leading digits as atoi does. It returns the fallback, here 7,
// when the element is missing or has no text child.
TEST_F(MarkupNodeLookups, IntegersFollowAtoiAndTheRange)
{
    struct Case
    {
        const char* path;
        int expected;
    };
    const Case cases[] = {
        { "settings/refresh", 30 }, { "settings/alpha", 0 }, // no digits
        { "settings/gridx", -12 }, // leading digits after the sign
        { "settings/gridy", 17 }, // decimal, not octal
        { "settings/developer", 7 }, // no text: the fallback
        { "settings/zy", 7 }, // an element child is no text
        { "settings/bogus", 7 }, // unknown name
        { "refresh", 7 }, // paths start below the node
    };
    for (const auto& c : cases)
        EXPECT_EQ(root().intAt(7, c.path), c.expected) << c.path;

    // timeout is 99, outside 1 to 64, so the fallback 24 comes back rather than a clamped 64.
    EXPECT_EQ(root().intInRange(1, 64, 24, "settings/timeout"), 24);
    EXPECT_EQ(root().intInRange(1, 64, 24, "settings/refresh"), 30);
    EXPECT_EQ(root().intInRange(1, 64, 24, "settings/missing"), 24);
    // alpha reads as 0, which is kept because 0 lies inside 0 to 64.
    EXPECT_EQ(root().intInRange(0, 64, 24, "settings/alpha"), 0);
    EXPECT_EQ(root().longAt(5, { TagId::settings, TagId::refresh }), 30);
}

// unsignedAt picks the base from the prefix, as strtoul does. 0x1F gives 31 and 017 gives octal
// 15, where intAt read 17; out-of-range values saturate at 0xFFFFFFFF, and -1 and -5 wrap.
TEST_F(MarkupNodeLookups, UnsignedReadsHexadecimalAndOctal)
{
    struct Case
    {
        const char* path;
        uint32_t expected;
    };
    const Case cases[] = {
        { "settings/hue", 31 },
        { "settings/gridy", 15 },
        { "settings/refresh", 30 },
        { "settings/nx", 0xFFFFFFFF },
        { "settings/ny", 0xFFFFFFFF },
        { "settings/alpha", 0 },
        { "settings/developer", 9 },
        { "settings/nw", 0xFFFFFFFF }, // the largest value
        { "settings/nh", 0xFFFFFFFF }, // one more saturates
        { "settings/zw", 0xFFFFFFFB }, // a sign wraps around as in strtoul
        { "settings/zh", 7 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(root().unsignedAt(9, c.path), c.expected) << c.path;
        const MarkupNode* element = root().find(c.path);
        // unsignedValue on the found element must agree with the path lookup; when find gives
        // null, 9 is the fallback.
        EXPECT_EQ(element ? element->unsignedValue(9) : 9u, c.expected) << c.path;
    }
    EXPECT_EQ(root().find("settings/gridx")->intValue(7), -12);
    EXPECT_EQ(root().find("settings/zy")->intValue(7), 7);
}

// Only the exact text "true" is true: "True" and "1" read as false even with a true fallback. The
// fallback is used only when there is no text.
TEST_F(MarkupNodeLookups, BooleansAreTrueOnlyForTrue)
{
    struct Case
    {
        const char* path;
        bool fallback;
        bool expected;
    };
    const Case cases[] = {
        { "settings/visible", false, true },
        { "settings/hidden", true, false }, // "True"
        { "settings/online", true, false }, // "1"
        { "settings/developer", true, true }, // no text
        { "settings/missing", true, true },
        { "settings/missing", false, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(root().boolAt(c.fallback, c.path), c.expected) << c.path;
}

TEST_F(MarkupNodeLookups, TextsAndPaths)
{
    // The CDATA content comes back unparsed, as the three characters <b>.
    EXPECT_EQ(root().textAt("settings/zx"), "<b>");
    EXPECT_EQ(root().textAt("tesk/title"), "one");
    // The first tesk has no items: the search goes on with the next one.
    EXPECT_EQ(root().textAt({ TagId::tesk, TagId::items, TagId::item, TagId::title }), "deep");
    // An element without text yields nullopt, not an empty string.
    EXPECT_EQ(root().textAt("settings/developer"), std::nullopt);
    EXPECT_EQ(root().textAt("settings/zy/title"), "inner");
    EXPECT_EQ(root().find("tesk/items/item/title/title"), nullptr); // five steps
    // A trailing slash, an empty path and TagId::Undefined all find nothing.
    EXPECT_EQ(root().find("tesk/"), nullptr);
    EXPECT_EQ(root().find(""), nullptr);
    EXPECT_EQ(root().find(TagId::Undefined), nullptr);
    const MarkupNode* settings = root().find(TagId::settings);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->parent(), &root());
    EXPECT_EQ(settings->intAt(0, TagId::refresh), 30);
}

// match requires the pattern's root to have this node's tag, then follows the pattern's children
// one level at a time. It returns the node matched by the chain's last element.
TEST_F(MarkupNodeLookups, MatchFollowsAChainOfElements)
{
    TextBuffer patternText(std::string_view("<nimbrel><tesk><items/></tesk></nimbrel>"));
    auto wrong = parseMarkup(patternText); // "items/" is an unknown name
    EXPECT_EQ(root().match(wrong.get()), nullptr);

    auto pattern = MarkupNode::makeElement("nimbrel");
    pattern->appendChild(MarkupNode::makeElement("tesk"))->appendChild(MarkupNode::makeElement("items"));
    const MarkupNode* found = root().match(pattern.get());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->tag(), TagId::items);
    EXPECT_EQ(found->textAt("item/title"), "deep");

    // A null pattern, or a pattern root of another tag, matches nothing; a bare root pattern
    // returns the root itself.
    EXPECT_EQ(root().match(nullptr), nullptr);
    auto other = MarkupNode::makeElement("settings");
    EXPECT_EQ(root().match(other.get()), nullptr);
    auto bare = MarkupNode::makeElement("nimbrel");
    EXPECT_EQ(root().match(bare.get()), &root());
}

// clear drops the children but not the element's own name, which text() still returns; value()
// reads the text child, including one appended after clearing.
TEST(MarkupNode, ClearDropsChildrenAndAppendKeepsOrder)
{
    auto root = MarkupNode::makeElement("items");
    root->appendChild(MarkupNode::makeText("a"));
    MarkupNode* item = root->appendChild(MarkupNode::makeElement("item"));
    item->appendChild(MarkupNode::makeText("b"));
    EXPECT_EQ(root->firstChild()->nextSibling(), item);
    EXPECT_EQ(root->lastChild(), item);
    EXPECT_EQ(item->parent(), root.get());
    EXPECT_EQ(item->value(), "b");
    root->clear();
    EXPECT_EQ(root->firstChild(), nullptr);
    EXPECT_EQ(root->lastChild(), nullptr);
    EXPECT_EQ(root->text(), "items");
    root->appendChild(MarkupNode::makeText("c"));
    EXPECT_EQ(root->value(), "c");
}

// After clear, the hand-made link and the parsed title are both gone from the parsed tree.
TEST(MarkupNode, NodesAppendedToAParsedTreeLiveAndDieWithIt)
{
    TextBuffer buffer(std::string_view("<tesk><items><item><title>a</title></item></items></tesk>"));
    auto root = parseMarkup(buffer);
    ASSERT_TRUE(root);
    MarkupNode* item = root->find({ TagId::items, TagId::item });
    ASSERT_TRUE(item);
    auto link = MarkupNode::makeElement("link");
    link->appendChild(MarkupNode::makeText("http://example.invalid/"));
    item->appendChild(std::move(link));
    EXPECT_EQ(root->textAt({ TagId::items, TagId::item, TagId::link }), "http://example.invalid/");
    item->clear();
    EXPECT_EQ(root->textAt({ TagId::items, TagId::item, TagId::title }), std::nullopt);
    item->appendChild(MarkupNode::makeText("again"));
    EXPECT_EQ(item->value(), "again");
}

// The ids 1 to knownTagCount must name strictly increasing strings that map back to their ids.
// Undefined's name "UNDEFINED" sits outside that range.
TEST(TagId, TheTableIsSortedAndEveryNameFindsItsId)
{
    for (int i = 1; i <= knownTagCount; ++i) {
        auto id = static_cast<TagId>(i);
        EXPECT_EQ(tagIdOf(tagName(id)), id) << tagName(id);
        if (i > 1) {
            EXPECT_LT(tagName(static_cast<TagId>(i - 1)), tagName(id));
        }
    }
    EXPECT_EQ(knownTagCount, 130);
    EXPECT_EQ(tagName(TagId::Undefined), "UNDEFINED");
}

// Lookup is exact and case-sensitive; a trailing space, slash or NUL byte is not trimmed, and a
// 51-character name finds nothing.
TEST(TagId, LooksUpExactNames)
{
    struct Case
    {
        std::string_view name;
        TagId expected;
    };
    const Case cases[] = {
        { "alerts", TagId::alerts },
        { "zy", TagId::zy },
        { "teskscript", TagId::teskscript },
        { "Title", TagId::Undefined },
        { "title ", TagId::Undefined },
        { "help/", TagId::Undefined },
        { "UNDEFINED", TagId::Undefined },
        { "", TagId::Undefined },
        { "a", TagId::Undefined },
        { "zz", TagId::Undefined },
        { "stake", TagId::Undefined }, // the ends of "state"
        { "proxaser", TagId::Undefined }, // the ends of "proxuser"
        { std::string_view("title\0", 6), TagId::Undefined },
    };
    for (const auto& c : cases)
        EXPECT_EQ(tagIdOf(c.name), c.expected) << c.name;
    EXPECT_EQ(tagIdOf(std::string(51, 'a')), TagId::Undefined);
}

// The cases differ from the name at its first, middle or last character, or in length. Undefined
// matches no name, not even "UNDEFINED".
TEST(TagId, IsNamedComparesWholeNamesOfEveryLength)
{
    struct Case
    {
        TagId id;
        std::string_view name;
        bool expected;
    };
    const Case cases[] = {
        { TagId::nx, "nx", true },
        { TagId::nx, "ny", false },
        { TagId::title, "title", true },
        { TagId::title, "titlf", false },
        { TagId::title, "xitle", false },
        { TagId::title, "titles", false },
        { TagId::browsercommand, "browsercommand", true },
        { TagId::browsercommand, "browsercommanD", false },
        { TagId::browsercommand, "Browsercommand", false },
        { TagId::browsercommand, "browserXommand", false },
        { TagId::manualteskupdates, "manualteskupdates", true },
        { TagId::manualteskupdates, "manualteskUpdates", false },
        { TagId::Undefined, "UNDEFINED", false },
        { TagId::Undefined, "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNamed(c.id, c.name), c.expected) << c.name;
}
