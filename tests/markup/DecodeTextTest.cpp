#include "markup/DecodeText.h"
#include "text/TextBuffer.h"

#include <gtest/gtest.h>

TEST(DecodeText, StripsTagsAndDecodesEntities)
{
    struct Case
    {
        std::string_view input;
        std::string_view expected;
    };
    const Case cases[] = {
        { "A &amp; B", "A & B" },
        { "&#65;&#x42;", "AB" },
        { "&#d65;&#X43;", "AC" },
        { "&gt;&lt;", "><" },
        { "a&nbsp;b", "a b" },
        { "<b><i>x</i></b>", "x" },
        { "x]]y", "x]]y" },
        { "x]]>y", "xy" },
        { "x]]]>y", "x]y" },
        { "<![CDATA[text]]>", "text" },
        { "a < b", "a < b" }, // a stray "<" before a blank stays
        { "a <b", "a <b" }, // and one without a ">" after it
        { "1 <2 and 3> 0", "1  0" }, // otherwise up to the ">" is a tag
        { "&amp;lt;b&amp;gt;bold&amp;lt;/b&amp;gt;", "bold" }, // double encoding, then tags stripped
        { "&amp;amp;", "&" },
        { "&amp;quot;", "\"" },
        { "fish&chips", "fish&chips" }, // no ";"
        { "&amp", "&amp" },
        { "a&;b", "a&;b" },
        { "a&bogus;b", "ab" }, // unknown names are removed
        { "&GT;", "" }, // names are case-sensitive
        { "&#9;", "" }, // fewer than two bytes after "#"
        { "&#20;x", "x" }, // below 21
        { "&#21;", "\x15" },
        { "&#x;", "" },
        { "&#-65;", "&#-65;" }, // not a name or a number: the "&" stays
        { "&#65abc;", "A" }, // digits as strtol reads them
        { "&#00065;", "A" },
        // Long plain runs between the markup, shifted after every replacement.
        { "The council voted &quot;well into the night&quot;, said the clerk.",
            "The council voted \"well into the night\", said the clerk." },
        { "&lt;p&gt;Seventeen plain bytes&lt;/p&gt;and eight]]>at the <em>very</em> end",
            "Seventeen plain bytesand eightat the very end" },
        { "no markup at all in a text longer than eight bytes",
            "no markup at all in a text longer than eight bytes" },
    };
    for (const auto& c : cases) {
        std::string text(c.input);
        decodeText(text);
        EXPECT_EQ(text, c.expected) << c.input;
    }
}

TEST(DecodeText, DecodesToUtf8)
{
    struct Case
    {
        std::string_view input;
        std::string_view expected;
    };
    const Case cases[] = {
        { "a&quot;b", "a\"b" },
        { "it&apos;s", "it's" },
        { "&#233;", "\xC3\xA9" },
        { "&#x20AC;", "\xE2\x82\xAC" },
        { "&#x1F600;", "\xF0\x9F\x98\x80" },
        { "&#1114111;", "\xF4\x8F\xBF\xBF" },
        { "&#x110000;", "" }, // beyond Unicode
        { "&#xD800;", "" }, // a surrogate
        { "&#150;", "\xE2\x80\x93" }, // web pages mean Windows-1252 by 128 to 159
        { "&#146;", "\xE2\x80\x99" },
        { "&mdash;", "\xE2\x80\x94" },
        { "&rsquo;", "\xE2\x80\x99" },
        { "&hellip;", "\xE2\x80\xA6" },
        { "&copy;", "\xC2\xA9" },
        { "&eacute;", "\xC3\xA9" },
        { "&Eacute;", "\xC3\x89" },
        { "&thetasym;", "\xCF\x91" },
        { "&euro;", "\xE2\x82\xAC" },
        { "&yuml;&Yuml;", "\xC3\xBF\xC5\xB8" },
        { "&ne;&le;", "\xE2\x89\xA0\xE2\x89\xA4" },
        { "Caf\xC3\xA9 &amp; cr&egrave;me", "Caf\xC3\xA9 & cr\xC3\xA8me" },
    };
    for (const auto& c : cases) {
        std::string text(c.input);
        decodeText(text);
        EXPECT_EQ(text, c.expected) << c.input;
    }
}

TEST(DecodeText, WorksOnATextBuffer)
{
    TextBuffer buffer(std::string_view("<p>Tom &amp; Jerry; &lt;3</p>"));
    decodeText(buffer);
    EXPECT_EQ(buffer.view(), "Tom & Jerry; <3");
    EXPECT_EQ(buffer.data()[buffer.length()], 0);
    EXPECT_EQ(buffer.data()[buffer.length() + 1], 0);
}

TEST(DecodeText, ManyStrayOpeningsStayLinear)
{
    // One search for ">" serves every "<" without one.
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "<x";
    std::string expected = text;
    decodeText(text);
    EXPECT_EQ(text, expected);
}

TEST(DecodeText, TextEncodedOverAndOverIsDecodedAtMostEightTimes)
{
    // Encoded seven times over: decoded in full, and the tag it forms is stripped.
    std::string seven = "a&amp;amp;amp;amp;amp;amp;lt;b>z";
    decodeText(seven);
    EXPECT_EQ(seven, "az");
    // Each level would ask for another pass over the whole text: after eight, what is left stays.
    std::string chain = "&amp;";
    for (int i = 0; i < 100000; ++i)
        chain += "amp;";
    decodeText(chain);
    std::string expected = "&amp;";
    for (int i = 0; i < 100000 - maxDecodePasses; ++i)
        expected += "amp;";
    EXPECT_EQ(chain, expected);
}
