#include "net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/Process.h"
#include "net/DownloadCache.h"
#include "net/HttpTransfer.h"
#include "net/NetworkSettings.h"
#include "support/HttpTestServer.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/TestCurl.h"
#include "support/TlsTestServer.h"
#include "support/WatchdogRunner.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* userAgent = "Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)";

std::string text(const std::optional<TextBuffer>& buffer)
{
    return buffer ? buffer->toString() : std::string("<none>");
}

// A port on 127.0.0.1 where nothing listens.
std::string refusedUrl()
{
    HttpTestServer closed;
    std::string url = closed.url("/gone");
    closed.stop();
    return url;
}

class HttpClientTest : public testing::Test
{
protected:
    ~HttpClientTest() override { Process::closing = false; }

    void setSettings(auto change)
    {
        NetworkSettings settings;
        change(settings);
        m_network.setCurrent(settings);
    }

    NetworkSettingsHolder m_network;
    WatchdogRunner m_watchdog;
    HttpClient m_client { &testCurl(), &m_watchdog.watch(), nullptr, &m_network };
    HttpTestServer m_server;
};

TEST_F(HttpClientTest, GetSendsTheObjectNameUserAgentAndNoCookies)
{
    m_server.setReply("/news/today.html?page=2", TestReply::ok("headlines"));

    FetchResult result = m_client.fetch(
        m_server.url("/news/today.html?page=2"), std::nullopt, std::nullopt, nullptr, nullptr);

    EXPECT_EQ(text(result.body), "headlines");
    RecordedRequest request = m_server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/news/today.html?page=2");
    EXPECT_EQ(request.header("User-Agent"), userAgent);
    EXPECT_EQ(request.header("Host"), "127.0.0.1:" + std::to_string(m_server.port()));
    EXPECT_FALSE(request.header("Cookie"));
    EXPECT_FALSE(request.header("Content-Type"));
    EXPECT_TRUE(request.body.empty());
}

TEST_F(HttpClientTest, ResponseHeadersAreTheRawHeadOfTheResponse)
{
    m_server.setReply("/", TestReply::ok("x", { "Set-Cookie: id=1", "X-Feed: yes" }));

    FetchResult result = m_client.fetch(m_server.url("/"), std::nullopt, std::nullopt, nullptr, nullptr);

    EXPECT_EQ(text(result.headers),
        "HTTP/1.1 200 OK\r\nSet-Cookie: id=1\r\nX-Feed: yes\r\nContent-Length: 1\r\nConnection: close\r\n");
    // The cookie it was given is not sent back.
    m_client.fetch(m_server.url("/"), std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_FALSE(m_server.lastRequest().header("Cookie"));
}

TEST_F(HttpClientTest, FragmentBeforeQueryIsPartOfTheObjectName)
{
    m_client.fetch(m_server.url("/a#x?b"), std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(m_server.lastRequest().target, "/a#x?b");
}

TEST_F(HttpClientTest, BytesThatCannotStandOnTheRequestLineAreEncoded)
{
    m_client.fetch(m_server.url("/a b\r\nX-Injected: 1"), std::nullopt, std::nullopt, nullptr, nullptr);
    RecordedRequest request = m_server.lastRequest();
    EXPECT_EQ(request.target, "/a%20b%0D%0AX-Injected:%201");
    EXPECT_FALSE(request.header("X-Injected"));
}

TEST_F(HttpClientTest, AddressWithoutPathRequestsTheRoot)
{
    m_client.fetch(
        "127.0.0.1:" + std::to_string(m_server.port()), std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(m_server.lastRequest().target, "/");
}

TEST_F(HttpClientTest, PostWithoutHeadersSendsFormContentHeaders)
{
    FetchResult result = m_client.fetch(
        m_server.url("/form"), std::nullopt, std::string_view("a=1&b=two"), nullptr, nullptr);

    EXPECT_EQ(text(result.body), "ok");
    RecordedRequest request = m_server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "a=1&b=two");
    EXPECT_NE(
        request.head.find("\r\nContent-type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    EXPECT_NE(request.head.find("\r\nContent-length: 9\r\n"), std::string::npos);
    EXPECT_FALSE(request.header("Expect"));
}

TEST_F(HttpClientTest, PostWithCallerHeadersSendsThemAndNoContentType)
{
    m_client.fetch(m_server.url("/form"), std::string_view("Referer: http://example.test/\r\nX-Token: 7\r\n"),
        std::string_view("q=1"), nullptr, nullptr);

    RecordedRequest request = m_server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Referer"), "http://example.test/");
    EXPECT_EQ(request.header("X-Token"), "7");
    EXPECT_FALSE(request.header("Content-Type"));
    EXPECT_EQ(request.body, "q=1");
}

TEST_F(HttpClientTest, EmptyPostDataIsStillAPost)
{
    m_client.fetch(m_server.url("/form"), std::nullopt, std::string_view(""), nullptr, nullptr);
    RecordedRequest request = m_server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-length"), "0");
}

TEST_F(HttpClientTest, GetWithCallerHeadersPassesEveryLine)
{
    m_client.fetch(m_server.url("/"), std::string_view("Referer: http://r.test/\nAccept-Language: de"),
        std::nullopt, nullptr, nullptr);
    RecordedRequest request = m_server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("Referer"), "http://r.test/");
    EXPECT_EQ(request.header("Accept-Language"), "de");
}

TEST_F(HttpClientTest, BodyWithAZeroByteKeepsEveryByte)
{
    const std::string body("ab\0cd", 5);
    m_server.setReply("/zero", TestReply::ok(body));

    FetchResult result = m_client.fetch(m_server.url("/zero"), std::nullopt, std::nullopt, nullptr, nullptr);

    ASSERT_TRUE(result.body);
    EXPECT_EQ(result.body->length(), 5);
    EXPECT_EQ(result.body->toString(), body);
    EXPECT_EQ(result.body->data()[5], '\0');
}

TEST_F(HttpClientTest, ErrorPagesAreReturnedLikeAnyBody)
{
    m_server.setReply("/missing", TestReply::status(404, "Not Found", "no such page"));
    FetchResult result
        = m_client.fetch(m_server.url("/missing"), std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(text(result.body), "no such page");
    EXPECT_EQ(text(result.headers).substr(0, 22), "HTTP/1.1 404 Not Found");
}

TEST_F(HttpClientTest, RedirectionsAreFollowedAndAPostBecomesAGet)
{
    m_server.setReply("/old", TestReply::status(302, "Found", "", { "Location: /new?x=1" }));
    m_server.setReply("/new?x=1", TestReply::ok("moved here"));

    FetchResult result
        = m_client.fetch(m_server.url("/old"), std::nullopt, std::string_view("a=1"), nullptr, nullptr);

    EXPECT_EQ(text(result.body), "moved here");
    EXPECT_EQ(text(result.headers).substr(0, 15), "HTTP/1.1 200 OK");
    RecordedRequest request = m_server.lastRequest();
    EXPECT_EQ(request.target, "/new?x=1");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("User-Agent"), userAgent);
}

TEST_F(HttpClientTest, UnusableAddressesGiveNoBody)
{
    for (const char* url : { "http://127.0.0.1/a?b#x", "http://user@127.0.0.1/", "http://", "" }) {
        FetchResult result = m_client.fetch(url, std::nullopt, std::nullopt, nullptr, nullptr);
        EXPECT_FALSE(result.body) << url;
        EXPECT_FALSE(result.headers) << url;
    }
    EXPECT_EQ(m_server.hits(), 0);
}

TEST_F(HttpClientTest, RefusedConnectionGivesAnEmptyBodyWithoutHeaders)
{
    FetchResult result = m_client.fetch(refusedUrl(), std::nullopt, std::nullopt, nullptr, nullptr);
    ASSERT_TRUE(result.body);
    EXPECT_EQ(result.body->length(), 0);
    EXPECT_FALSE(result.headers);
}

TEST_F(HttpClientTest, ServerThatNeverAnswersGivesAnEmptyBodyAfterTheTimeout)
{
    setSettings([](NetworkSettings& settings) { settings.timeout = 2; });
    m_server.setReply("/silent", TestReply::never());

    const auto started = Clock::now();
    FetchResult result
        = m_client.fetch(m_server.url("/silent"), std::nullopt, std::nullopt, nullptr, nullptr);
    const auto waited = Clock::now() - started;

    ASSERT_TRUE(result.body);
    EXPECT_EQ(result.body->length(), 0);
    EXPECT_FALSE(result.headers);
    // Whole seconds: cut once the clock's second is past start + timeout.
    EXPECT_GE(waited, 2s);
    EXPECT_LT(waited, 8s);
}

TEST_F(HttpClientTest, AbortCutsAWaitingRequestWithin200Milliseconds)
{
    m_server.setReply("/silent", TestReply::never());
    std::atomic<bool> abort { false };
    Clock::time_point abortedAt;

    std::thread aborter([&] {
        ASSERT_TRUE(m_server.waitForRequests(1));
        std::this_thread::sleep_for(300ms);
        abortedAt = Clock::now();
        abort = true;
    });
    FetchResult result = m_client.fetch(m_server.url("/silent"), std::nullopt, std::nullopt, nullptr, &abort);
    const auto returnedAt = Clock::now();
    aborter.join();

    ASSERT_TRUE(result.body);
    EXPECT_EQ(result.body->length(), 0);
    EXPECT_LT(returnedAt - abortedAt, 200ms);
}

TEST_F(HttpClientTest, AbortEndsAStalledBodyToo)
{
    // A head and part of the body, then nothing more.
    m_server.setHandler([](const RecordedRequest&) {
        TestReply reply;
        reply.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst part";
        reply.end = TestReply::End::Hold;
        return reply;
    });
    std::atomic<bool> abort { false };
    std::thread aborter([&] {
        ASSERT_TRUE(m_server.waitForRequests(1));
        std::this_thread::sleep_for(500ms);
        abort = true;
    });
    const auto started = Clock::now();
    FetchResult result = m_client.fetch(m_server.url("/stall"), std::nullopt, std::nullopt, nullptr, &abort);
    aborter.join();
    EXPECT_LT(Clock::now() - started, 5s);
    EXPECT_EQ(text(result.body), "first part");
}

TEST_F(HttpClientTest, ClosingTheProgramStopsTransfers)
{
    m_server.setReply("/silent", TestReply::never());
    std::thread closer([&] {
        ASSERT_TRUE(m_server.waitForRequests(1));
        Process::closing = true;
    });
    const auto started = Clock::now();
    FetchResult result
        = m_client.fetch(m_server.url("/silent"), std::nullopt, std::nullopt, nullptr, nullptr);
    closer.join();
    EXPECT_LT(Clock::now() - started, 5s);
    EXPECT_EQ(text(result.body), "");
}

TEST_F(HttpClientTest, BodiesAreCutOffAtTheBound)
{
    const std::string huge(HttpTransfer::maxBodyLength + 100000, 'z');
    m_server.setReply("/huge", TestReply::ok(huge));
    FetchResult result = m_client.fetch(m_server.url("/huge"), std::nullopt, std::nullopt, nullptr, nullptr);
    ASSERT_TRUE(result.body);
    EXPECT_EQ(size_t(result.body->length()), HttpTransfer::maxBodyLength);
    EXPECT_TRUE(result.headers);
}

TEST_F(HttpClientTest, DownloadReturnsTheBodyOrNothingWhenTheAddressCannotBeOpened)
{
    m_server.setReply("/image.gif", TestReply::ok("GIF89a"));
    EXPECT_EQ(text(m_client.download(m_server.url("/image.gif"), nullptr, nullptr)), "GIF89a");
    EXPECT_EQ(m_server.lastRequest().header("User-Agent"), userAgent);
    EXPECT_FALSE(m_client.download(refusedUrl(), nullptr, nullptr));
    EXPECT_FALSE(m_client.download("file:///etc/hostname", nullptr, nullptr));
}

TEST_F(HttpClientTest, CachedFetchAnswersWithoutTouchingTheServer)
{
    TemporaryFolder folder;
    DownloadCache cache(folder.path());
    m_server.setReply("/feed.xml?a=1", TestReply::ok("<rss/>"));
    const std::string url = m_server.url("/feed.xml?a=1");

    FetchResult first = m_client.fetch(url, std::nullopt, std::nullopt, &cache, nullptr);
    FetchResult second = m_client.fetch(url, std::nullopt, std::nullopt, &cache, nullptr);

    EXPECT_EQ(text(first.body), "<rss/>");
    EXPECT_TRUE(first.headers);
    EXPECT_EQ(text(second.body), "<rss/>");
    EXPECT_FALSE(second.headers);
    EXPECT_EQ(m_server.hits(), 1);
    ASSERT_EQ(cache.entries().size(), 1u);
    EXPECT_EQ(cache.entries()[0].source, url);

    // Without the cache the server is asked every time.
    m_client.fetch(url, std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(m_server.hits(), 2);
}

TEST_F(HttpClientTest, CachedDownloadUsesTheAddressAsWritten)
{
    TemporaryFolder folder;
    DownloadCache cache(folder.path());
    const std::string url = m_server.url("/icon.png");
    EXPECT_EQ(text(m_client.download(url, &cache, nullptr)), "ok");
    EXPECT_EQ(text(m_client.download(url, &cache, nullptr)), "ok");
    EXPECT_EQ(m_server.hits(), 1);
    ASSERT_EQ(cache.entries().size(), 1u);
    EXPECT_EQ(cache.entries()[0].source, url);
}

TEST_F(HttpClientTest, ACutTransferIsNotCached)
{
    TemporaryFolder folder;
    DownloadCache cache(folder.path());
    m_server.setHandler([](const RecordedRequest&) {
        TestReply reply;
        reply.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart of it";
        reply.end = TestReply::End::Hold;
        return reply;
    });
    std::atomic<bool> abort { false };
    std::thread aborter([&] {
        ASSERT_TRUE(m_server.waitForRequests(1));
        std::this_thread::sleep_for(300ms);
        abort = true;
    });
    FetchResult result = m_client.fetch(m_server.url("/part"), std::nullopt, std::nullopt, &cache, &abort);
    aborter.join();

    EXPECT_EQ(text(result.body), "part of it");
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(cache.entries().empty());
}

TEST_F(HttpClientTest, UserInformationAnswersTheServersChallenge)
{
    const std::string expected = "Basic " + testBase64("reader:se:cret");
    m_server.setHandler([&](const RecordedRequest& request) {
        if (request.header("Authorization") != expected)
            return TestReply::status(
                401, "Unauthorized", "who are you", { "WWW-Authenticate: Basic realm=\"news\"" });
        return TestReply::ok("welcome");
    });
    const std::string url = "http://reader:se:cret@127.0.0.1:" + std::to_string(m_server.port()) + "/private";

    FetchResult result = m_client.fetch(url, std::nullopt, std::nullopt, nullptr, nullptr);

    EXPECT_EQ(text(result.body), "welcome");
    EXPECT_EQ(text(result.headers).substr(0, 15), "HTTP/1.1 200 OK");
    // Nothing is sent before the server asks for it.
    EXPECT_FALSE(m_server.requests().front().header("Authorization"));
}

// Proxies.

TEST_F(HttpClientTest, NamedProxyCarriesTheRequest)
{
    HttpTestProxy proxy;
    setSettings([&](NetworkSettings& settings) {
        settings.mode = ConnectionMode::NamedProxy;
        settings.proxyAddress = "127.0.0.1";
        settings.proxyPort = proxy.port();
    });
    m_server.setReply("/p?q=1", TestReply::ok("via proxy"));

    FetchResult result = m_client.fetch(m_server.url("/p?q=1"), std::nullopt, std::nullopt, nullptr, nullptr);

    EXPECT_EQ(text(result.body), "via proxy");
    ASSERT_EQ(proxy.hits(), 1);
    RecordedRequest seen = proxy.requests().back();
    EXPECT_EQ(seen.target, m_server.url("/p?q=1"));
    EXPECT_EQ(seen.header("User-Agent"), userAgent);
    EXPECT_FALSE(seen.header("Proxy-Authorization"));
    EXPECT_EQ(m_server.lastRequest().target, "/p?q=1");
}

TEST_F(HttpClientTest, NamedProxyWithAuthenticationSendsTheCredentials)
{
    HttpTestProxy proxy("proxyuser", "pa:ss");
    setSettings([&](NetworkSettings& settings) {
        settings.mode = ConnectionMode::NamedProxy;
        settings.proxyAddress = "127.0.0.1";
        settings.proxyPort = proxy.port();
        settings.proxyAuthentication = true;
        settings.proxyUser = "proxyuser";
        settings.proxyPassword = "pa:ss";
    });

    FetchResult result = m_client.fetch(m_server.url("/"), std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(text(result.body), "ok");
    EXPECT_EQ(
        proxy.requests().back().header("Proxy-Authorization"), "Basic " + testBase64("proxyuser:pa:ss"));
    EXPECT_EQ(text(m_client.download(m_server.url("/"), nullptr, nullptr)), "ok");
}

TEST_F(HttpClientTest, NamedProxyWithoutAuthenticationEnabledSendsNoCredentials)
{
    HttpTestProxy proxy("proxyuser", "secret");
    setSettings([&](NetworkSettings& settings) {
        settings.mode = ConnectionMode::NamedProxy;
        settings.proxyAddress = "127.0.0.1";
        settings.proxyPort = proxy.port();
        settings.proxyAuthentication = false;
        settings.proxyUser = "proxyuser";
        settings.proxyPassword = "secret";
    });

    FetchResult result = m_client.fetch(m_server.url("/"), std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(text(result.body), "proxy says no");
    EXPECT_EQ(text(result.headers).substr(0, 12), "HTTP/1.1 407");
    EXPECT_EQ(m_server.hits(), 0);
}

TEST_F(HttpClientTest, NamedModeWithoutAddressConnectsDirectly)
{
    setSettings([](NetworkSettings& settings) { settings.mode = ConnectionMode::NamedProxy; });
    EXPECT_EQ(
        text(m_client.fetch(m_server.url("/"), std::nullopt, std::nullopt, nullptr, nullptr).body), "ok");
    EXPECT_EQ(m_server.hits(), 1);
}

TEST_F(HttpClientTest, SystemModeUsesTheProxyEnvironment)
{
    HttpTestProxy proxy("envuser", "envpass");
    const std::string proxyAddress = "http://envuser:envpass@127.0.0.1:" + std::to_string(proxy.port());
    ScopedEnvironment environment { { "http_proxy", proxyAddress.c_str() }, { "no_proxy", "" },
        { "NO_PROXY", "" } };
    setSettings([](NetworkSettings& settings) { settings.mode = ConnectionMode::System; });

    FetchResult result = m_client.fetch(m_server.url("/sys"), std::nullopt, std::nullopt, nullptr, nullptr);

    EXPECT_EQ(text(result.body), "ok");
    ASSERT_GE(proxy.hits(), 1);
    EXPECT_EQ(proxy.requests().back().target, m_server.url("/sys"));
    EXPECT_EQ(
        proxy.requests().back().header("Proxy-Authorization"), "Basic " + testBase64("envuser:envpass"));
}

TEST_F(HttpClientTest, SystemModeHonoursNoProxyAndDirectModeIgnoresTheEnvironment)
{
    HttpTestProxy proxy;
    const std::string proxyAddress = "http://127.0.0.1:" + std::to_string(proxy.port());
    {
        ScopedEnvironment environment { { "http_proxy", proxyAddress.c_str() },
            { "no_proxy", "localhost,127.0.0.1" } };
        setSettings([](NetworkSettings& settings) { settings.mode = ConnectionMode::System; });
        EXPECT_EQ(
            text(m_client.fetch(m_server.url("/"), std::nullopt, std::nullopt, nullptr, nullptr).body), "ok");
    }
    {
        ScopedEnvironment environment { { "http_proxy", proxyAddress.c_str() }, { "no_proxy", "" },
            { "NO_PROXY", "" } };
        setSettings([](NetworkSettings& settings) { settings.mode = ConnectionMode::Direct; });
        EXPECT_EQ(
            text(m_client.fetch(m_server.url("/"), std::nullopt, std::nullopt, nullptr, nullptr).body), "ok");
    }
    EXPECT_EQ(proxy.hits(), 0);
    EXPECT_EQ(m_server.hits(), 2);
}

// HTTPS.

TEST_F(HttpClientTest, HttpsWorksWithATrustedCertificateAndFailsWithoutOne)
{
    TlsTestServer tls;
    ASSERT_TRUE(tls.ok()) << "the openssl program is needed for this test";
    ASSERT_TRUE(tls.serve("secure.txt", "over tls"));

    // Not in the system's store: verification fails and nothing is read.
    FetchResult untrusted
        = m_client.fetch(tls.url("/secure.txt"), std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(text(untrusted.body), "");
    EXPECT_FALSE(untrusted.headers);

    setSettings([&](NetworkSettings& settings) { settings.certificateFile = tls.certificateFile(); });
    FetchResult trusted
        = m_client.fetch(tls.url("/secure.txt"), std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(text(trusted.body), "over tls");
    EXPECT_EQ(text(trusted.headers).substr(0, 15), "HTTP/1.0 200 ok");
    EXPECT_EQ(text(m_client.download(tls.url("/secure.txt"), nullptr, nullptr)), "over tls");
}

}
