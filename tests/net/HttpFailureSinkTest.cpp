#include "net/HttpFailureSink.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "net/HttpClient.h"
#include "net/NetworkSettings.h"
#include "support/HttpTestServer.h"
#include "support/WatchdogRunner.h"

namespace {

class RecordingSink final : public HttpFailureSink
{
public:
    void requestFailed(std::string_view url, std::string_view reason) override
    {
        std::lock_guard guard(m_mutex);
        m_reports.push_back(std::string(url) + " | " + std::string(reason));
    }
    std::vector<std::string> reports() const
    {
        std::lock_guard guard(m_mutex);
        return m_reports;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_reports;
};

class HttpFailureSinkTest : public testing::Test
{
protected:
    HttpFailureSinkTest()
    {
        NetworkSettings::setCurrent({});
        HttpFailureSink::install(&m_sink);
    }
    ~HttpFailureSinkTest() override
    {
        HttpFailureSink::install(nullptr);
        NetworkSettings::setCurrent({});
    }

    RecordingSink m_sink;
    WatchdogRunner m_watchdog;
    HttpTestServer m_server;
};

TEST_F(HttpFailureSinkTest, AnAnswerWithASuccessfulStatusReportsNothing)
{
    m_server.setReply("/ok", TestReply::ok("fine"));
    EXPECT_TRUE(HttpClient::fetch(m_server.url("/ok"), std::nullopt, std::nullopt, nullptr, nullptr).body);
    EXPECT_TRUE(HttpClient::download(m_server.url("/ok"), nullptr, nullptr));
    EXPECT_TRUE(m_sink.reports().empty());
}

TEST_F(HttpFailureSinkTest, EachKindOfFailureIsReportedWithItsAddressAndReason)
{
    m_server.setReply("/missing", TestReply::status(404, "Not Found", "no such page"));
    HttpTestServer closed;
    const std::string refused = closed.url("/gone");
    closed.stop();

    const std::string missing = m_server.url("/missing");
    // The error page still comes back as the body.
    EXPECT_EQ(HttpClient::fetch(missing, std::nullopt, std::nullopt, nullptr, nullptr).body->toString(),
        "no such page");
    EXPECT_FALSE(HttpClient::fetch("http://host/a?b#c", std::nullopt, std::nullopt, nullptr, nullptr).body);
    HttpClient::fetch(refused, std::nullopt, std::nullopt, nullptr, nullptr);
    HttpClient::download(missing, nullptr, nullptr);

    std::vector<std::string> reports = m_sink.reports();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0], missing + " | HTTP/1.1 404 Not Found");
    EXPECT_EQ(reports[1], "http://host/a?b#c | not a usable address");
    EXPECT_EQ(reports[2].rfind(refused + " | ", 0), 0u) << reports[2];
    EXPECT_NE(reports[2].find("onnect"), std::string::npos) << reports[2];
    EXPECT_EQ(reports[3], missing + " | HTTP/1.1 404 Not Found");
}

TEST_F(HttpFailureSinkTest, ATimeoutAndAnAbortAreToldApart)
{
    NetworkSettings settings;
    settings.timeout = 1;
    NetworkSettings::setCurrent(settings);
    m_server.setReply("/silent", TestReply::never());
    const std::string silent = m_server.url("/silent");
    HttpClient::fetch(silent, std::nullopt, std::nullopt, nullptr, nullptr);
    std::atomic<bool> aborted { true };
    HttpClient::fetch(silent, std::nullopt, std::nullopt, nullptr, &aborted);

    std::vector<std::string> reports = m_sink.reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], silent + " | no answer within 1 seconds");
    EXPECT_EQ(reports[1], silent + " | aborted");
}

}
