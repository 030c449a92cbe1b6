// Answers that begin and then break off are failed requests: no body, the head kept, the
// reason told to the failure sink.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "net/HttpClient.h"
#include "net/HttpFailureSink.h"
#include "net/NetworkSettings.h"
#include "net/WatchedRequest.h"
#include "support/HttpTestServer.h"
#include "support/RecordingFailureSink.h"
#include "support/TestCurl.h"
#include "support/WatchdogRunner.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Members are built in declaration order, so the sink, settings and watchdog exist before m_client
// takes their addresses and outlive it.
class BrokenAnswerTest : public testing::Test
{
protected:
    static NetworkSettings oneSecondTimeout()
    {
        NetworkSettings settings;
        // One second of timeout; the dripping-body test relies on it being shorter than the gap it
        // never sees.
        settings.timeout = 1;
        return settings;
    }

    RecordingFailureSink m_sink;
    NetworkSettingsHolder m_network { oneSecondTimeout() };
    WatchdogRunner m_watchdog;
    HttpClient m_client { &testCurl(), &m_watchdog.watch(), &m_sink, &m_network };
    HttpTestServer m_server;
};

// The head announces 100 body bytes but only the 10 bytes of "first part" follow before the
// connection ends as given.
TestReply partOfAHundredBytes(TestReply::End end)
{
    TestReply reply;
    reply.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst part";
    reply.end = end;
    return reply;
}

TEST_F(BrokenAnswerTest, AnAnswerThatBreaksOffGivesNoBodyButKeepsItsHead)
{
    TestReply chunked;
    // After the valid chunk "first", "zz" is not a hexadecimal chunk size, so the body breaks off.
    chunked.bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nfirst\r\nzz\r\n";
    struct Case
    {
        const char* name;
        TestReply reply;
        const char* reason;
    };
    // The two broken-off reasons carry more text after the colon, so only each reason's prefix is
    // compared.
    const Case cases[] = {
        { "short", partOfAHundredBytes(TestReply::End::Close), "the body ended before its announced length" },
        { "reset", partOfAHundredBytes(TestReply::End::Reset), "the answer broke off: " },
        { "badchunk", chunked, "the answer broke off: " },
    };
    for (const Case& test : cases) {
        const std::string target = std::string("/") + test.name;
        m_server.setReply(target, test.reply);
        // The sink keeps reports across loop iterations, so each case must add exactly one to the
        // count taken before it.
        const size_t reportsBefore = m_sink.reasons().size();

        FetchResult result
            = m_client.fetch(m_server.url(target), std::nullopt, std::nullopt, nullptr, nullptr);

        EXPECT_FALSE(result.body) << test.name;
        EXPECT_FALSE(result.complete) << test.name;
        ASSERT_TRUE(result.headers) << test.name;
        EXPECT_EQ(result.headers->toString().substr(0, 15), "HTTP/1.1 200 OK") << test.name;
        std::vector<std::string> reasons = m_sink.reasons();
        ASSERT_EQ(reasons.size(), reportsBefore + 1) << test.name;
        EXPECT_EQ(reasons.back().substr(0, strlen(test.reason)), test.reason) << test.name;

        // A download of the same broken answer fails as well.
        EXPECT_FALSE(m_client.download(m_server.url(target), nullptr, nullptr)) << test.name;
    }
}

TEST_F(BrokenAnswerTest, WholeAnswersAndAnswersThatNeverBeganStayAsTheyWere)
{
    m_server.setReply("/whole", TestReply::ok("all of it"));
    FetchResult whole = m_client.fetch(m_server.url("/whole"), std::nullopt, std::nullopt, nullptr, nullptr);
    ASSERT_TRUE(whole.body);
    EXPECT_EQ(whole.body->toString(), "all of it");
    EXPECT_TRUE(whole.complete);

    // A connection closed or reset before any answer: an empty body, as a refused one.
    TestReply closedAtOnce;
    m_server.setReply("/nothing", closedAtOnce);
    TestReply resetAtOnce;
    resetAtOnce.end = TestReply::End::Reset;
    m_server.setReply("/resetnow", resetAtOnce);
    for (const char* target : { "/nothing", "/resetnow" }) {
        FetchResult result
            = m_client.fetch(m_server.url(target), std::nullopt, std::nullopt, nullptr, nullptr);
        // An answer that never began is not a failure here: the body exists with length zero and
        // there is no head.
        ASSERT_TRUE(result.body) << target;
        EXPECT_EQ(result.body->length(), 0) << target;
        EXPECT_FALSE(result.headers) << target;
    }
}

// Redirections from /hop<n> to /hop<n+1>, ending with a page at /hop<last>.
void redirectChain(HttpTestServer& server, int last)
{
    // Hops 0 to last-1 redirect to the next; only /hop<last> answers with a page, so last is the
    // number of redirections.
    for (int hop = 0; hop < last; ++hop)
        server.setReply("/hop" + std::to_string(hop),
            TestReply::status(302, "Found", "", { "Location: /hop" + std::to_string(hop + 1) }));
    server.setReply("/hop" + std::to_string(last), TestReply::ok("arrived"));
}

TEST_F(BrokenAnswerTest, TwentyRedirectionsAreFollowedAndTheTwentyFirstFails)
{
    // Twenty redirections arrive at the page with no report to the sink.
    redirectChain(m_server, 20);
    FetchResult twenty = m_client.fetch(m_server.url("/hop0"), std::nullopt, std::nullopt, nullptr, nullptr);
    ASSERT_TRUE(twenty.body);
    EXPECT_EQ(twenty.body->toString(), "arrived");
    EXPECT_TRUE(m_sink.reasons().empty());

    // A second server holds the 21-hop chain; /hop21 is never requested because the client gives
    // up before following the 21st redirection.
    HttpTestServer longer;
    redirectChain(longer, 21);
    FetchResult tooMany = m_client.fetch(longer.url("/hop0"), std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_FALSE(tooMany.body);
    EXPECT_EQ(longer.hits("/hop21"), 0);
    ASSERT_EQ(m_sink.reasons().size(), 1u);
    EXPECT_EQ(m_sink.reasons().back(), "more than 20 redirections");
    EXPECT_FALSE(m_client.download(longer.url("/hop0"), nullptr, nullptr));
}

TEST_F(BrokenAnswerTest, ARedirectionLoopFails)
{
    // /a and /b redirect to each other; 21 hits are the first request plus 20 followed
    // redirections, after which the fetch fails.
    m_server.setReply("/a", TestReply::status(301, "Moved", "", { "Location: /b" }));
    m_server.setReply("/b", TestReply::status(307, "Moved", "", { "Location: /a" }));
    FetchResult result = m_client.fetch(m_server.url("/a"), std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_FALSE(result.body);
    EXPECT_EQ(m_server.hits(), 21);
    ASSERT_FALSE(m_sink.reasons().empty());
    EXPECT_EQ(m_sink.reasons().back(), "more than 20 redirections");
}

TEST_F(BrokenAnswerTest, ADrippingBodyEndsAtTheTransferBoundAsAFailure)
{
    // A byte every 300 ms never stalls for the one-second timeout.
    TestReply drip;
    // 1000 body bytes, one every 300 ms, take about 300 seconds and are never idle for a whole
    // second, so only the transfer bound can stop them.
    drip.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n";
    drip.trickle = std::string(1000, 'd');
    drip.trickleInterval = 300ms;
    m_server.setReply("/drip", drip);

    const auto started = Clock::now();
    FetchResult result = m_client.fetch(m_server.url("/drip"), std::nullopt, std::nullopt, nullptr, nullptr);
    const auto took = Clock::now() - started;

    EXPECT_FALSE(result.body);
    EXPECT_TRUE(result.headers);
    // Whole seconds, as the watchdog counts them.
    EXPECT_GE(took, std::chrono::seconds(WatchedRequest::transferBoundFactor));
    // Four seconds of slack above the bound for the watchdog's whole-second counting and
    // scheduling.
    EXPECT_LT(took, std::chrono::seconds(WatchedRequest::transferBoundFactor + 4));
    ASSERT_EQ(m_sink.reasons().size(), 1u);
    EXPECT_EQ(m_sink.reasons().back(),
        "the transfer ran longer than " + std::to_string(WatchedRequest::transferBoundFactor) + " seconds");
}

}
