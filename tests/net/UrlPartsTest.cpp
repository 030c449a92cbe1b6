#include "net/UrlParts.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase
{
    const char* text = nullptr;
    bool parses = false;
    const char* scheme = nullptr;
    const char* user = nullptr;
    const char* password = nullptr;
    const char* host = nullptr;
    int port = 0;
    const char* path = nullptr;
    const char* query = nullptr;
    const char* fragment = nullptr;
    const char* canonical = nullptr; // urlToText of the parts
};

void PrintTo(const UrlCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

std::optional<std::string> expected(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

constexpr const char* none = nullptr;

const UrlCase urlCases[] = {
    // text, parses, scheme, user, password, host, port, path, query, fragment, canonical
    { "", true, none, none, none, none, 0, none, none, none, "://" },
    { "server/path?x=1", true, "http", none, none, "server", 0, "/path", "?x=1", none,
        "http://server/path?x=1" },
    { "HTTP://Example.COM/A", true, "http", none, none, "Example.COM", 0, "/A", none, none,
        "http://Example.COM/A" },
    { "http://host:8080/", true, "http", none, none, "host", 8080, "/", none, none, "http://host:8080/" },
    { "http://host:/x", true, "http", none, none, "host", 0, "/x", none, none, "http://host/x" },
    { "http://host:12ab/x", true, "http", none, none, "host", 12, "/x", none, none, "http://host:12/x" },
    { "https://host", true, "https", none, none, "host", 0, none, none, none, "https://host" },
    { "http://user:secret@host/a", true, "http", "user", "secret", "host", 0, "/a", none, none,
        "http://user:secret@host/a" },
    { "http://@host/a", true, "http", "", "", "host", 0, "/a", none, none, "http://:@host/a" },
    { "http://user@host/a", false },
    // The "@" is looked for in the whole text, so one in the path needs a colon before it.
    { "http://host/mail@x", false },
    { "http://host/a?b#x", false },
    { "http://host/a#x?b", true, "http", none, none, "host", 0, "/a", "?b", "x", "http://host/a#x?b" },
    { "http://host/a#x", true, "http", none, none, "host", 0, "/a", none, "x", "http://host/a#x" },
    { "http://host#top/x", true, "http", none, none, "host", 0, none, none, "top/x", "http://host#top/x" },
    { "http://host#x/y?q", false },
    // Without a path before the fragment the host part keeps its colon.
    { "http://host:81#x?q", true, "http", none, none, "host:81", 0, none, "?q", "x", "http://host:81#x?q" },
    { "http://host?q=1/2", true, "http", none, none, "host", 0, none, "?q=1/2", none, "http://host?q=1/2" },
    { "http://host:99?q", true, "http", none, none, "host", 99, none, "?q", none, "http://host:99?q" },
    { "http://-host/", true, "http", none, none, none, 0, none, none, none, "http://" },
    { "http://", true, "http", none, none, none, 0, none, none, none, "http://" },
    { "ftp://files.example/pub/a.txt", true, "ftp", none, none, "files.example", 0, "/pub/a.txt", none, none,
        "ftp://files.example/pub/a.txt" },
    { "http://\xc3\xa9t\xc3\xa9.example/", true, "http", none, none, "\xc3\xa9t\xc3\xa9.example", 0, "/",
        none, none, "http://\xc3\xa9t\xc3\xa9.example/" },
};

class UrlPartsTable : public testing::TestWithParam<UrlCase>
{
};

TEST_P(UrlPartsTable, ParsesIntoItsPartsAndPrintsThemBack)
{
    const UrlCase& c = GetParam();
    UrlParts parts;
    ASSERT_EQ(parseUrl(c.text, parts), c.parses) << c.text;
    if (!c.parses)
        return;
    EXPECT_EQ(parts.scheme, expected(c.scheme)) << c.text;
    EXPECT_EQ(parts.user, expected(c.user)) << c.text;
    EXPECT_EQ(parts.password, expected(c.password)) << c.text;
    EXPECT_EQ(parts.host, expected(c.host)) << c.text;
    EXPECT_EQ(parts.port, c.port) << c.text;
    EXPECT_EQ(parts.path, expected(c.path)) << c.text;
    EXPECT_EQ(parts.query, expected(c.query)) << c.text;
    EXPECT_EQ(parts.fragment, expected(c.fragment)) << c.text;
    EXPECT_EQ(urlToText(parts), c.canonical) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Urls, UrlPartsTable, testing::ValuesIn(urlCases));

TEST(UrlParts, ParsingAgainForgetsEarlierParts)
{
    UrlParts parts;
    ASSERT_TRUE(parseUrl("http://u:p@one:1/a?b#c", parts) == false);
    ASSERT_TRUE(parseUrl("http://u:p@one:1/a#c?b", parts));
    ASSERT_TRUE(parseUrl("two", parts));
    EXPECT_EQ(urlToText(parts), "http://two");
}

}

TEST(UrlParts, MessagesShowAnAddressWithoutItsPassword)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        { "http://user:secret@proxy.example:3128", "http://user:***@proxy.example:3128" },
        { "http://user:s@cr:et@host/p@th?q=a:b@c", "http://user:***@host/p@th?q=a:b@c" },
        { "http://user:secret@", "http://user:***@" },
        { "user:secret@host", "user:***@host" },
        { "http://user@host/a:b@c", "http://user@host/a:b@c" },
        { "http://host:80/", "http://host:80/" },
        { "", "" },
    };
    for (auto [address, shown] : cases)
        EXPECT_EQ(hidePassword(address), shown) << address;
}
