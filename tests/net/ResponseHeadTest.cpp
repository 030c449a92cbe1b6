/*
 * Tests the helpers that read a raw response head. responseHeader matches the header name without
 * regard to case, trims the value and returns the first match, or nothing. contentCharset and
 * charsetParameter take the charset parameter from a Content-Type, or give an empty string.
 */
#include "net/ResponseHead.h"

#include <gtest/gtest.h>

namespace {

TEST(ResponseHead, FindsAHeaderWhateverItsCase)
{
    const char* head = "HTTP/1.1 200 OK\r\nServer: x\r\ncontent-TYPE:  text/xml; charset=KOI8-R \r\n"
                       "Content-Type: text/html\r\n";
    EXPECT_EQ(responseHeader(head, "Content-Type"), "text/xml; charset=KOI8-R");
    EXPECT_EQ(responseHeader(head, "Server"), "x");
    EXPECT_EQ(responseHeader(head, "Location"), std::nullopt);
    EXPECT_EQ(responseHeader("", "Content-Type"), std::nullopt);
}

TEST(ResponseHead, ContentCharsetOfAHead)
{
    EXPECT_EQ(contentCharset("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=KOI8-R\r\n"), "KOI8-R");
    EXPECT_EQ(contentCharset("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n"), "");
    EXPECT_EQ(contentCharset("HTTP/1.1 200 OK\r\n"), "");
}

TEST(ResponseHead, CharsetParameter)
{
    struct Case
    {
        const char* contentType;
        const char* charset;
    };
    // Parameter names match in any case, spaces around "=" and quotes are dropped, and a name that
    // merely starts with "charset" does not count.
    const Case cases[] = {
        { "text/xml; charset=ISO-8859-1", "ISO-8859-1" },
        { "application/rss+xml;charset=\"utf-8\"", "utf-8" },
        { "text/xml; format=flowed; CHARSET = koi8-r ;x=y", "koi8-r" },
        { "text/xml", "" },
        { "text/xml; charsets=x", "" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(charsetParameter(c.contentType), c.charset) << c.contentType;
}

}
