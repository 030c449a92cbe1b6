/*
 * Checks that a tesk with no script of its own fills its items from the feed named by its content
 * source. A local HTTP test server answers the fetch, and a job pool with one script thread runs
 * the queued load and each refresh. The first refresh reads an RSS feed and must send the referer
 * from the tesk's setup. The second reads a TeskFood reply asking for a purge, so the item it
 * leaves out moves to the removed list.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/JobPool.h"
#include "core/Process.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "net/HttpClient.h"
#include "script/TeskObject.h"
#include "script/TeskScriptRuntime.h"
#include "support/DocumentItems.h"
#include "support/HttpTestServer.h"
#include "support/TemporaryFolder.h"
#include "support/TestCurl.h"
#include "support/TestScriptEngine.h"
#include "support/WatchdogRunner.h"

namespace {

TEST(DefaultScriptFeed, ATeskWithoutScriptFillsItselfFromItsContentSource)
{
    HttpTestServer server;
    // Two RSS items, and only the first has a description; both titles must reach the document in
    // feed order.
    server.setReply("/feed.xml",
        TestReply::ok("<rss><channel><item><title>First</title><link>http://news.test/1</link>"
                      "<description>One</description></item><item><title>Second</title>"
                      "<link>http://news.test/2</link></item></channel></rss>"));
    TemporaryFolder root;
    std::filesystem::create_directory(root.file("mytesks"));
    // The tesk names the server's feed as its content source and has no teskscript, so the runtime
    // must use its default feed reading.
    ASSERT_TRUE(root.write("mytesks/feed.tesk",
        "<tesk>\r\n\t<identity><title>Feed</title></identity>\r\n\t<locations><contentsource>"
            + server.url("/feed.xml")
            + "</contentsource></locations>\r\n\t<setup><referer>http://referer.test/</referer></setup>\r\n</"
              "tesk>\r\n"));
    WatchdogRunner watchdog;
    const HttpClient http(&testCurl(), &watchdog.watch());
    // The pool starts with no threads, and queued jobs only run once the script thread added next
    // exists.
    JobPool pool(0);
    pool.addThread(JobKind::Script);

    auto document
        = std::make_unique<TeskDocument>("feed.tesk", EngineServices { .jobPool = &pool, .http = &http });
    TeskScriptRuntime::attachTo(*document, withTestEngine());
    ASSERT_TRUE(document->loadFile(root.file("mytesks/")));
    document->queueLoad();
    ASSERT_TRUE(refresh(*document));

    EXPECT_EQ(titles(document->visibleItems()), (std::vector<std::string> { "First", "Second" }));
    EXPECT_TRUE(document->isFresh());
    RecordedRequest request = server.lastRequest();
    EXPECT_EQ(request.target, "/feed.xml");
    EXPECT_EQ(request.header("Referer"), "http://referer.test/");

    // A TeskFood feed that asks for a purge moves what it no longer delivers aside.
    server.setReply(
        "/feed.xml", TestReply::ok("<teskfood><purge></purge><item><title>Second</title></item></teskfood>"));
    ASSERT_TRUE(refresh(*document));
    EXPECT_EQ(titles(document->visibleItems()), (std::vector<std::string> { "Second" }));
    EXPECT_EQ(titles(document->removedItems()), (std::vector<std::string> { "First" }));

    // Releases the document while the pool, the HTTP client and the server it uses are still
    // alive.
    document.reset();
}

}
