/*
 * Drives the script-side HTTP and TeskFood engines against a local test server. The fixture gives
 * each script a global object whose only member, Engines, resolves network engines on demand for a
 * document. The tests cover how request properties of each kind turn into an HTTP request. They
 * check what a response exposes after success, a refused connection, a cut-off body or an unusable
 * address, and how the download cache changes this. They also check that an abort interrupts a
 * waiting request or a TeskFood read, and how TeskFood decodes a response or a plain text into the
 * document's items.
 */
#include <gtest/gtest.h>

#include <jsapi.h>

#include <chrono>
#include <thread>

#include "core/Lock.h"
#include "docs/FakeTile.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "net/HttpClient.h"
#include "script/NetworkEngines.h"
#include "script/ScriptClass.h"
#include "script/ScriptContext.h"
#include "script/ScriptObject.h"
#include "script/ScriptResolver.h"
#include "support/HttpTestServer.h"
#include "support/TemporaryFolder.h"
#include "support/TestCurl.h"
#include "support/TestScriptEngine.h"
#include "support/WatchdogRunner.h"

#include "net/DownloadCache.h"

namespace {

using namespace std::chrono_literals;

// The Engines object as a Tesk's global holds it, for the network's members.
class EnginesForTest final : public ScriptObject
{
public:
    explicit EnginesForTest(TeskDocument* document)
        : m_document(document)
    { }
    // The class object is made once, on first use, and shared by every instance.
    const ScriptClass& scriptClass() const override
    {
        static const ScriptClass& engineClass = ScriptClass::make("Engines");
        return engineClass;
    }

protected:
    // Each member name looked up on Engines, such as HTTP or TeskFood, is resolved for this
    // object's document.
    bool onResolve(ScriptResolver& resolver, std::string_view name) override
    {
        return resolveNetworkEngine(resolver, name, m_document);
    }

private:
    TeskDocument* m_document;
};

// Serves as the script's global object; the only name it resolves is Engines, and every other name
// is left to the engine.
class GlobalForTest final : public ScriptObject
{
public:
    explicit GlobalForTest(TeskDocument* document)
        : m_document(document)
    { }
    const ScriptClass& scriptClass() const override
    {
        static const ScriptClass& engineClass = ScriptClass::make("Tesk", ScriptClass::Kind::Global);
        return engineClass;
    }

protected:
    bool onResolve(ScriptResolver& resolver, std::string_view name) override
    {
        // Defines Engines as a member on first lookup. The lookup succeeds only if the resolver
        // accepts the new object.
        if (name == "Engines")
            return resolver.defineMember(std::make_unique<EnginesForTest>(m_document)) != nullptr;
        return false;
    }

private:
    TeskDocument* m_document;
};

// Member order matters. The HTTP client uses the watchdog's watch, the document uses the client,
// and the context's global uses the document. Destruction runs in reverse, so the context goes
// first.
class HttpScriptTest : public testing::Test
{
protected:
    HttpScriptTest()
        : m_context(std::make_unique<GlobalForTest>(&m_document), withTestEngine())
    { }

    ScriptValue evaluate(std::string_view text) { return m_context.evaluate(text); }
    std::string textOf(std::string_view expression) { return evaluate(expression).text(); }
    std::string url(std::string_view path) { return m_server.url(path); }

    WatchdogRunner m_watchdog;
    HttpClient m_http { &testCurl(), &m_watchdog.watch() };
    HttpTestServer m_server;
    TeskDocument m_document { "script.tesk", EngineServices { .http = &m_http } };
    ScriptContext m_context;
};

TEST_F(HttpScriptTest, SendFetchesAndAttachesTheResponse)
{
    // The reply adds its own header; the response headers text then holds the status line and
    // every header, each ending in CRLF.
    m_server.setReply("/page?x=1", TestReply::ok("hello", { "X-Kind: test" }));

    // The script sets a Referer through its headers text; the last expression returns send's
    // answer.
    EXPECT_TRUE(evaluate("var r = Engines.HTTP.newRequest ('" + url("/page?x=1")
        + "'); r.headers = 'Referer: http://ref.test/'; var ok = r.send (); ok")
                    .isTrue());

    EXPECT_EQ(textOf("r.response.data"), "hello");
    ScriptValue response = evaluate("r.response");
    ASSERT_NE(response.object(), nullptr);
    EXPECT_EQ(response.object()->scriptClass().name(), "HTTPResponse");
    EXPECT_EQ(evaluate("r.response.length").value(), 5);
    EXPECT_EQ(textOf("r.response.headers"),
        "HTTP/1.1 200 OK\r\nX-Kind: test\r\nContent-Length: 5\r\nConnection: close\r\n");
    RecordedRequest request = m_server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("Referer"), "http://ref.test/");
}

// A request made without an address sends to whatever url holds at send time; this path has no
// reply set, and the server answers it with "ok".
TEST_F(HttpScriptTest, RequestWithoutArgumentTakesTheUrlSetLater)
{
    EXPECT_TRUE(
        evaluate("var r = Engines.HTTP.newRequest (); r.url = '" + url("/later") + "'; r.send ()").isTrue());
    EXPECT_EQ(textOf("r.response.data"), "ok");
    EXPECT_EQ(m_server.lastRequest().target, "/later");
}

// The number 42 is kept as the url, as the read-back shows. send then stops the whole script, so
// reached never becomes 2 and the server is never contacted.
TEST_F(HttpScriptTest, ANumberAsUrlStopsTheScriptAtSend)
{
    EXPECT_EQ(
        evaluate(
            "var reached = 0; var r = Engines.HTTP.newRequest (42); reached = r.url; r.send (); reached = 2")
            .kind(),
        ScriptValueKind::None);
    EXPECT_EQ(evaluate("reached").value(), 42);
    EXPECT_EQ(m_server.hits(), 0);
}

// The script's data text ends at the zero byte, while length still counts all five bytes received.
TEST_F(HttpScriptTest, ABodyWithAZeroByteEndsTheDataButNotTheLength)
{
    m_server.setReply("/zero", TestReply::ok(std::string("ab\0cd", 5)));
    evaluate("var r = Engines.HTTP.newRequest ('" + url("/zero") + "'); r.send ()");
    EXPECT_EQ(textOf("r.response.data"), "ab");
    EXPECT_EQ(evaluate("r.response.length").value(), 5);
}

// postdata turns the request into a POST with a form content type even though method says GET.
TEST_F(HttpScriptTest, PostDataMakesAPostWhateverTheMethodSays)
{
    evaluate("var r = Engines.HTTP.newRequest ('" + url("/form")
        + "'); r.method = 'GET'; r.postdata = 'q=news'; r.send ()");
    RecordedRequest request = m_server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "q=news");
    EXPECT_EQ(request.header("Content-type"), "application/x-www-form-urlencoded");

    // Once the script sets its own headers text, the form content type is no longer added.
    evaluate("r.headers = 'X-Mine: 1'; r.send ()");
    request = m_server.lastRequest();
    EXPECT_EQ(request.header("X-Mine"), "1");
    EXPECT_FALSE(request.header("Content-type"));
}

// Non-string postdata and headers, and a non-boolean cached, are ignored, so a plain GET goes out
// and "true" is not sent as a header.
TEST_F(HttpScriptTest, OtherKindsCountAsAbsent)
{
    evaluate("var r = Engines.HTTP.newRequest ('" + url("/kinds")
        + "'); r.postdata = 5; r.headers = true; r.cached = 'yes'; r.send ()");
    RecordedRequest request = m_server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_FALSE(request.header("true"));
}

// With a download cache, the second cached send is answered from the cache: the server counts one
// hit, and the response has data but no headers.
TEST_F(HttpScriptTest, CachedRequestsAnswerFromTheCacheWithoutHeaders)
{
    TemporaryFolder folder;
    DownloadCache cache(folder.path());
    EngineServices services;
    services.downloadCache = &cache;
    services.http = &m_http;
    TeskDocument document("cached.tesk", services);
    ScriptContext context(std::make_unique<GlobalForTest>(&document), withTestEngine());
    m_server.setReply("/feed", TestReply::ok("<rss/>"));

    context.evaluate(
        "var r = Engines.HTTP.newRequest ('" + url("/feed") + "'); r.cached = true; r.send (); r.send ()");

    EXPECT_EQ(m_server.hits(), 1);
    EXPECT_EQ(context.evaluate("r.response.data").text(), "<rss/>");
    EXPECT_EQ(context.evaluate("typeof r.response.headers").text(), "undefined");

    // The document of the fixture has no cache: every request reaches the server.
    evaluate(
        "var r = Engines.HTTP.newRequest ('" + url("/feed") + "'); r.cached = true; r.send (); r.send ()");
    EXPECT_EQ(m_server.hits(), 3);
}

// A refused connection still makes send answer true; the response then has empty data, length 0
// and no headers.
TEST_F(HttpScriptTest, AFailedConnectionStillAnswersTrueWithAnEmptyBody)
{
    HttpTestServer closed;
    const std::string gone = closed.url("/gone");
    closed.stop();
    EXPECT_TRUE(evaluate("var r = Engines.HTTP.newRequest ('" + gone + "'); r.send ()").isTrue());
    EXPECT_EQ(textOf("r.response.data"), "");
    EXPECT_EQ(evaluate("r.response.length").value(), 0);
    EXPECT_EQ(textOf("typeof r.response.headers"), "undefined");
}

TEST_F(HttpScriptTest, AnAnswerThatBreaksOffAnswersFalseWithItsHeadButNoData)
{
    TestReply shortBody;
    // The head promises 100 bytes but far fewer follow, so the reply breaks off mid-body.
    shortBody.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<rss><channel>";
    m_server.setReply("/short", shortBody);
    // send answers false. The response keeps the headers text without the blank line that ends the
    // head, but has no data and a length of 0.
    EXPECT_FALSE(evaluate("var r = Engines.HTTP.newRequest ('" + url("/short") + "'); r.send ()").isTrue());
    EXPECT_EQ(textOf("typeof r.response.data"), "undefined");
    EXPECT_EQ(evaluate("r.response.length").value(), 0);
    EXPECT_EQ(textOf("r.response.headers"), "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n");
}

TEST_F(HttpScriptTest, AnUnusableUrlAnswersFalseWithoutData)
{
    // This address is refused before any request. A second send still answers a boolean rather
    // than stopping the script.
    EXPECT_FALSE(evaluate("var r = Engines.HTTP.newRequest ('http://h/a?b#x'); r.send ()").isTrue());
    EXPECT_EQ(evaluate("r.send ()").kind(), ScriptValueKind::Boolean);
    EXPECT_EQ(textOf("typeof r.response.data"), "undefined");
    EXPECT_EQ(evaluate("r.response.length").value(), 0);
}

TEST_F(HttpScriptTest, EachNewRequestReplacesTheHttpRequestPropertyAndEachSendTheResponse)
{
    m_server.setReply("/one", TestReply::ok("1"));
    m_server.setReply("/two", TestReply::ok("2"));
    // Engines.HTTP.HTTPRequest always holds the latest request made, here b, and each newRequest
    // gives a distinct object.
    EXPECT_TRUE(
        evaluate("var a = Engines.HTTP.newRequest ('" + url("/one") + "'); var b = Engines.HTTP.newRequest ('"
            + url("/two") + "'); Engines.HTTP.HTTPRequest === b && a !== b")
            .isTrue());
    // Each send replaces r.response with a new object, so the first response keeps its data "1".
    EXPECT_TRUE(evaluate("a.send (); var first = a.response; a.url = '" + url("/two")
        + "'; a.send (); first.data == '1' && a.response.data == '2' && first !== a.response")
                    .isTrue());
}

TEST_F(HttpScriptTest, AbortingTheScriptCutsARequestWaitingForItsServer)
{
    // This path never replies, so send would wait until the request is cut off.
    m_server.setReply("/silent", TestReply::never());
    std::thread aborter([&] {
        // The aborter waits until the server has seen the request, then waits a little more so the
        // abort lands while send is blocked; a failed assert here only ends the thread.
        ASSERT_TRUE(m_server.waitForRequests(1));
        std::this_thread::sleep_for(200ms);
        m_context.abort();
    });
    const auto started = std::chrono::steady_clock::now();
    ScriptValue result
        = evaluate("var r = Engines.HTTP.newRequest ('" + url("/silent") + "'); r.send (); 'after'");
    aborter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    // The aborted script ends the whole evaluation, so 'after' is never produced and the result
    // has no value.
    EXPECT_EQ(result.kind(), ScriptValueKind::None);
}

// Reads the visible titles under the document's item lock, putting "-" where an item has no title.
std::vector<std::string> titles(const TeskDocument& document)
{
    std::vector<std::string> result;
    std::lock_guard guard(document.itemLock());
    for (uint32_t i = 0; i < document.visibleItems().count(); ++i)
        result.push_back(document.visibleItems().at(i)->title().value_or("-"));
    return result;
}

// The third call finds no items yet still answers true. Items processed later come first, so the
// text's item leads the web's item.
TEST_F(HttpScriptTest, TeskFoodProcessesAResponseOrAText)
{
    m_server.setReply("/feed.xml", TestReply::ok("<rss><item><title>From the web</title></item></rss>"));

    EXPECT_TRUE(evaluate("var r = Engines.HTTP.newRequest ('" + url("/feed.xml")
        + "'); r.send () && Engines.TeskFood.process (r.response)")
                    .isTrue());
    EXPECT_TRUE(evaluate("Engines.TeskFood.process ('<item><title>From a text</title></item>')").isTrue());
    EXPECT_TRUE(evaluate("Engines.TeskFood.process ('no items at all')").isTrue());
    EXPECT_EQ(titles(m_document), std::vector<std::string>({ "From a text", "From the web" }));
}

TEST_F(HttpScriptTest, TeskFoodRefusesAnythingButATextOrAResponseWithData)
{
    // Rejected arguments: none at all, a number, a plain object with a data field, a request
    // instead of a response, and the response of a failed send, which has no data.
    for (const char* call : { "Engines.TeskFood.process ()", "Engines.TeskFood.process (5)",
             "Engines.TeskFood.process ({ data: '<item><title>x</title></item>' })",
             "Engines.TeskFood.process (Engines.HTTP.newRequest ('x'))",
             "var q = Engines.HTTP.newRequest ('http://h/a?b#x'); q.send (); Engines.TeskFood.process "
             "(q.response)" }) {
        ScriptValue result = evaluate(call);
        EXPECT_TRUE(result.is(ScriptValueKind::Boolean) && !result.isTrue()) << call;
    }
    EXPECT_TRUE(titles(m_document).empty());
}

}

namespace {

// A feed of one item in windows-1252 with a relative link; the charset is in the header only.
TestReply windows1252Feed()
{
    // The reply body and the header's charset are kept as given; the test expects the title
    // decoded through that charset.
    return TestReply::ok("<rss><item><title>Caf\xE9 \x93quoted\x94 \x80"
                         "5</title><link>000001.html</link></item></rss>",
        { "Content-Type: application/rss+xml; charset=windows-1252" });
}

// Collects the visible items' links under the item lock, putting "-" where an item has no link.
std::vector<std::string> links(const TeskDocument& document)
{
    std::vector<std::string> result;
    std::lock_guard guard(document.itemLock());
    for (uint32_t i = 0; i < document.visibleItems().count(); ++i)
        result.push_back(document.visibleItems().at(i)->link().value_or("-"));
    return result;
}

TEST_F(HttpScriptTest, TeskFoodReadsAResponseAsFetchedWhileItsDataStaysBytes)
{
    // The first address redirects to the feed, so the response comes from a different address than
    // the request.
    m_server.setReply("/moved", TestReply::status(302, "Found", "", { "Location: /feeds/news.xml" }));
    m_server.setReply("/feeds/news.xml", windows1252Feed());

    EXPECT_TRUE(evaluate("var r = Engines.HTTP.newRequest ('" + url("/moved") + "'); r.send ()").isTrue());
    // The script sees the bytes as they came: one character per byte.
    EXPECT_EQ(evaluate("r.response.data.charCodeAt (r.response.data.indexOf ('Caf') + 3)").value(), 0xE9);
    EXPECT_EQ(evaluate("r.response.data.length").value(), evaluate("r.response.length").value());

    // TeskFood decodes the same response using the charset from its header.
    EXPECT_TRUE(evaluate("Engines.TeskFood.process (r.response)").isTrue());
    EXPECT_EQ(titles(m_document), std::vector<std::string>({ "Café “quoted” €5" }));
    // Against the address the feed came from, after the redirection.
    EXPECT_EQ(links(m_document), std::vector<std::string>({ url("/feeds/000001.html") }));
}

TEST_F(HttpScriptTest, TeskFoodReadsAUtf16ResponseWhoseDataEndsAtItsFirstZero)
{
    const std::u16string feed = u"\xFEFF<rss><item><title>Grüße</title></item></rss>";
    std::string bytes;
    // Writes each 16-bit unit low byte first, so the body begins with the byte-order mark in
    // little-endian order.
    for (char16_t unit : feed) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    m_server.setReply("/utf16.xml", TestReply::ok(bytes));

    EXPECT_TRUE(
        evaluate("var r = Engines.HTTP.newRequest ('" + url("/utf16.xml") + "'); r.send ()").isTrue());
    // The script's data stops at the first zero byte, the high byte of '<', leaving the two mark
    // bytes and '<'.
    EXPECT_EQ(textOf("r.response.data"), "\xFF\xFE<");
    // TeskFood still reads the whole body as UTF-16 and finds the title.
    EXPECT_TRUE(evaluate("Engines.TeskFood.process (r.response)").isTrue());
    EXPECT_EQ(titles(m_document), std::vector<std::string>({ "Grüße" }));

    // Data the script changed is read as the script left it.
    EXPECT_TRUE(evaluate(
        "r.response.data = '<item><title>Set by the script</title></item>'; Engines.TeskFood.process "
        "(r.response)")
                    .isTrue());
    // Once the script replaces data, TeskFood reads that text instead of the received bytes; the
    // new item comes first.
    EXPECT_EQ(titles(m_document), std::vector<std::string>({ "Set by the script", "Grüße" }));
}

TEST_F(HttpScriptTest, TeskFoodReadsATextWithoutAnAddress)
{
    // The script's \xE9 escape gives the character itself. With no response there is no address,
    // so the relative link stays as written.
    EXPECT_TRUE(evaluate("Engines.TeskFood.process ('<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                         "<item><title>Caf\\xE9</title><link>/relative</link></item>')")
                    .isTrue());
    EXPECT_EQ(titles(m_document), std::vector<std::string>({ "Café" }));
    EXPECT_EQ(links(m_document), std::vector<std::string>({ "/relative" }));
}

TEST_F(HttpScriptTest, AnAbortDuringTeskFoodStopsTheReadingAndTheScript)
{
    std::string feed;
    // Many items, so the read is still under way when the first item is laid out.
    for (int i = 0; i < 300; ++i)
        feed += "<item><title>Item " + std::to_string(i) + "</title></item>";
    m_server.setReply("/big.xml", TestReply::ok(feed));
    // The tile learns of the first item and aborts the script, as "Stop Refresh" would.
    FakeTile tile;
    // The tile's layout callback aborts the script as soon as it is told of an item.
    tile.onLayout = [this] { m_context.abort(); };
    m_document.setTile(&tile);

    EXPECT_EQ(evaluate("var after = 0; var r = Engines.HTTP.newRequest ('" + url("/big.xml")
                  + "'); r.send (); Engines.TeskFood.process (r.response); after = 1")
                  .kind(),
        ScriptValueKind::None);
    m_document.setTile(nullptr);
    // Only the item read before the abort remains, and the script never reaches after = 1.
    EXPECT_EQ(titles(m_document), std::vector<std::string>({ "Item 0" }));
    EXPECT_EQ(evaluate("after").value(), 0);
}

}
