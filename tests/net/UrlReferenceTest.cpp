#include "net/UrlReference.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ReferenceCase
{
    const char* base;
    const char* reference;
    const char* resolved;
};

class UrlReferenceTable : public testing::TestWithParam<ReferenceCase>
{
};

TEST_P(UrlReferenceTable, Resolves)
{
    const ReferenceCase& c = GetParam();
    EXPECT_EQ(resolveReference(c.base, c.reference), c.resolved) << c.base << " + " << c.reference;
}

constexpr const char* rfc = "http://a/b/c/d;p?q";

const ReferenceCase referenceCases[] = {
    // Feeds from the wild.
    { "http://news.test/feeds/rss.xml", "/entry/3", "http://news.test/entry/3" },
    { "http://news.test/archive/feed.xml", "000001.html", "http://news.test/archive/000001.html" },
    { "http://news.test/a/b/feed.xml", "../x", "http://news.test/a/x" },
    { "https://news.test:8443/feed?x=1", "item?id=2&s=3", "https://news.test:8443/item?id=2&s=3" },
    { "http://news.test", "entry", "http://news.test/entry" },
    { "http://news.test/feed", "http://other.test/1", "http://other.test/1" },
    { "http://news.test/feed", "mailto:editor@news.test", "mailto:editor@news.test" },
    { "http://news.test/feed", "", "" },
    // Nothing to resolve against.
    { "", "/entry/3", "/entry/3" },
    { "feed.xml", "/entry/3", "/entry/3" },
    { "urn:x:feed", "/entry/3", "/entry/3" },
    // RFC 3986, section 5.4.
    { rfc, "g", "http://a/b/c/g" },
    { rfc, "./g", "http://a/b/c/g" },
    { rfc, "g/", "http://a/b/c/g/" },
    { rfc, "/g", "http://a/g" },
    { rfc, "//g", "http://g" },
    { rfc, "?y", "http://a/b/c/d;p?y" },
    { rfc, "g?y", "http://a/b/c/g?y" },
    { rfc, "#s", "http://a/b/c/d;p?q#s" },
    { rfc, "g#s", "http://a/b/c/g#s" },
    { rfc, ";x", "http://a/b/c/;x" },
    { rfc, ".", "http://a/b/c/" },
    { rfc, "..", "http://a/b/" },
    { rfc, "../g", "http://a/b/g" },
    { rfc, "../..", "http://a/" },
    { rfc, "../../g", "http://a/g" },
    { rfc, "../../../g", "http://a/g" },
    { rfc, "/./g", "http://a/g" },
    { rfc, "/../g", "http://a/g" },
    { rfc, "g.", "http://a/b/c/g." },
    { rfc, "..g", "http://a/b/c/..g" },
    { rfc, "./../g", "http://a/b/g" },
    { rfc, "g/./h", "http://a/b/c/g/h" },
    { rfc, "g/../h", "http://a/b/c/h" },
    { rfc, "g;x=1/../y", "http://a/b/c/y" },
};

INSTANTIATE_TEST_SUITE_P(References, UrlReferenceTable, testing::ValuesIn(referenceCases));

TEST(UrlReference, SchemesAreLettersThenAColon)
{
    EXPECT_TRUE(hasScheme("http://a"));
    EXPECT_TRUE(hasScheme("urn:uuid:1"));
    EXPECT_TRUE(hasScheme("svn+ssh://x"));
    EXPECT_FALSE(hasScheme("/a:b"));
    EXPECT_FALSE(hasScheme("1http://a"));
    EXPECT_FALSE(hasScheme("a/b:c"));
    EXPECT_FALSE(hasScheme("entry"));
}

}
