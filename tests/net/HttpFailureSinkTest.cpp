/*
 * Checks that an HttpClient given a failure sink reports each failed request to it as one line:
 * the requested address, then " | ", then a reason. A successful answer produces no report. The
 * fixture builds one client over the shared test curl handle, the watchdog's watch, the recording
 * sink and a settings holder, plus a local test server whose replies each test sets per path. The
 * tests then read the sink's recorded lines in call order.
 */
#include "net/HttpFailureSink.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "net/HttpClient.h"
#include "net/NetworkSettings.h"
#include "support/HttpTestServer.h"
#include "support/RecordingFailureSink.h"
#include "support/TestCurl.h"
#include "support/WatchdogRunner.h"

namespace {

class HttpFailureSinkTest : public testing::Test
{
protected:
    RecordingFailureSink m_sink;
    NetworkSettingsHolder m_network;
    WatchdogRunner m_watchdog;
    // Declared after the sink, the settings holder and the watchdog, so those members exist before
    // the client takes their addresses and are destroyed only after it.
    HttpClient m_client { &testCurl(), &m_watchdog.watch(), &m_sink, &m_network };
    HttpTestServer m_server;
};

TEST_F(HttpFailureSinkTest, AnAnswerWithASuccessfulStatusReportsNothing)
{
    m_server.setReply("/ok", TestReply::ok("fine"));
    EXPECT_TRUE(m_client.fetch(m_server.url("/ok"), std::nullopt, std::nullopt, nullptr, nullptr).body);
    EXPECT_TRUE(m_client.download(m_server.url("/ok"), nullptr, nullptr));
    EXPECT_TRUE(m_sink.reports().empty());
}

TEST_F(HttpFailureSinkTest, EachKindOfFailureIsReportedWithItsAddressAndReason)
{
    m_server.setReply("/missing", TestReply::status(404, "Not Found", "no such page"));
    // The address is taken while this second server runs and the server is then stopped, so a
    // request to it fails to connect rather than getting an answer.
    HttpTestServer closed;
    const std::string refused = closed.url("/gone");
    closed.stop();

    const std::string missing = m_server.url("/missing");
    // The error page still comes back as the body.
    EXPECT_EQ(m_client.fetch(missing, std::nullopt, std::nullopt, nullptr, nullptr).body->toString(),
        "no such page");
    EXPECT_FALSE(m_client.fetch("http://host/a?b#c", std::nullopt, std::nullopt, nullptr, nullptr).body);
    m_client.fetch(refused, std::nullopt, std::nullopt, nullptr, nullptr);
    m_client.download(missing, nullptr, nullptr);

    // Reports come in call order: the 404 fetch, the unusable address, the refused connection and
    // the 404 download. A 404 is reported even though its body is still returned.
    std::vector<std::string> reports = m_sink.reports();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0], missing + " | HTTP/1.1 404 Not Found");
    EXPECT_EQ(reports[1], "http://host/a?b#c | not a usable address");
    // The connection error's wording comes from the transport, so only the address prefix and a
    // fragment shared by "connect" and "Connect" are checked.
    EXPECT_EQ(reports[2].rfind(refused + " | ", 0), 0u) << reports[2];
    EXPECT_NE(reports[2].find("onnect"), std::string::npos) << reports[2];
    EXPECT_EQ(reports[3], missing + " | HTTP/1.1 404 Not Found");
}

TEST_F(HttpFailureSinkTest, ATimeoutAndAnAbortAreToldApart)
{
    NetworkSettings settings;
    // A one-second timeout together with a reply that never comes makes the first fetch give up
    // and be reported as a timeout.
    settings.timeout = 1;
    m_network.setCurrent(settings);
    m_server.setReply("/silent", TestReply::never());
    const std::string silent = m_server.url("/silent");
    m_client.fetch(silent, std::nullopt, std::nullopt, nullptr, nullptr);
    // The abort flag is already set before the second fetch starts, so that failure is reported as
    // an abort, not as a timeout.
    std::atomic<bool> aborted { true };
    m_client.fetch(silent, std::nullopt, std::nullopt, nullptr, &aborted);

    std::vector<std::string> reports = m_sink.reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], silent + " | no answer within 1 seconds");
    EXPECT_EQ(reports[1], silent + " | aborted");
}

TEST_F(HttpFailureSinkTest, EachClientTellsOnlyItsOwnSink)
{
    m_server.setReply("/missing", TestReply::status(404, "Not Found", "no such page"));
    const std::string missing = m_server.url("/missing");
    RecordingFailureSink otherSink;
    // Neither client may report to the fixture's sink: one has its own sink, the other has no sink
    // and no settings holder. The sinkless one still returns the 404 body.
    const HttpClient other(&testCurl(), &m_watchdog.watch(), &otherSink);
    const HttpClient silent(&testCurl(), &m_watchdog.watch());

    other.fetch(missing, std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_TRUE(silent.fetch(missing, std::nullopt, std::nullopt, nullptr, nullptr).body);

    EXPECT_EQ(otherSink.reports(), std::vector<std::string> { missing + " | HTTP/1.1 404 Not Found" });
    EXPECT_TRUE(m_sink.reports().empty());
}
}
