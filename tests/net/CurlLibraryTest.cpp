#include "net/CurlLibrary.h"
#include "net/CurlLoader.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpClient.h"
#include "net/HttpFailureSink.h"
#include "support/HttpTestServer.h"
#include "support/RecordingFailureSink.h"
#include "support/TestCurl.h"

namespace {

struct LoadCase
{
    const char* fileName;
    bool usable;
    // What error() says, in part; empty when it must say nothing.
    const char* errorPart;
};

class CurlLibraryLoading : public testing::TestWithParam<LoadCase>
{
};

TEST_P(CurlLibraryLoading, AnswersWhetherTheLibraryIsUsableAndWhyNot)
{
    const LoadCase& c = GetParam();
    CurlLibrary library(c.fileName);
    EXPECT_EQ(library.isUsable(), c.usable);
    if (*c.errorPart)
        EXPECT_NE(library.error().find(c.errorPart), std::string::npos) << library.error();
    else
        EXPECT_EQ(library.error(), "");
    // Every function is there, or none is.
    for (bool present :
        { library.easyInit != nullptr, library.easySetopt != nullptr, library.easyPerform != nullptr,
            library.slistAppend != nullptr, library.urlGet != nullptr, library.free != nullptr })
        EXPECT_EQ(present, c.usable);
}

INSTANTIATE_TEST_SUITE_P(Files, CurlLibraryLoading,
    testing::Values(LoadCase { "libcurl.so.4", true, "" },
        LoadCase { "libnimbrel-no-such-library.so.4", false, "libnimbrel-no-such-library.so.4" },
        // A library that loads but is not libcurl.
        LoadCase { "libz.so.1", false, "libcurl lacks curl_global_init" }));

TEST(CurlLibraryTest, EveryThreadGetsTheSameLoadedLibraryFromOneLoader)
{
    const CurlLoader loader;
    std::vector<const CurlLibrary*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, &loader, i] { seen[i] = &loader.library(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const CurlLibrary* library : seen) {
        ASSERT_EQ(library, seen[0]);
        EXPECT_TRUE(library->isUsable()) << library->error();
    }
}

TEST(CurlLibraryTest, WithoutLibcurlEveryRequestFailsAndTheSinkHearsWhy)
{
    HttpTestServer server;
    server.setReply("/feed", TestReply::ok("<rss/>"));
    const CurlLoader missing("libnimbrel-no-such-library.so.4");
    const std::string url = server.url("/feed");
    const struct
    {
        const char* what;
        const CurlLoader* loader;
        std::string reason;
    } cases[] = {
        { "a library that cannot be loaded", &missing, missing.library().error() },
        { "no loader at all", nullptr, "no libcurl was given to make the request with" },
    };
    for (const auto& c : cases) {
        RecordingFailureSink sink;
        const HttpClient client(c.loader, nullptr, &sink);
        EXPECT_FALSE(client.fetch(url, std::nullopt, std::nullopt, nullptr, nullptr).body) << c.what;
        EXPECT_FALSE(client.fetch(url, std::nullopt, std::string_view("a=1"), nullptr, nullptr).body) << c.what;
        EXPECT_FALSE(client.download(url, nullptr, nullptr)) << c.what;

        EXPECT_EQ(server.hits(), 0) << c.what;
        const std::vector<std::string> reports = sink.reports();
        ASSERT_EQ(reports.size(), 3u) << c.what;
        for (const std::string& report : reports)
            EXPECT_EQ(report, url + " | " + c.reason) << c.what;
    }

    // The same request through the program's libcurl arrives.
    RecordingFailureSink sink;
    const HttpClient working(&testCurl(), nullptr, &sink);
    ASSERT_TRUE(working.fetch(url, std::nullopt, std::nullopt, nullptr, nullptr).body);
    EXPECT_EQ(server.hits(), 1);
}

}
