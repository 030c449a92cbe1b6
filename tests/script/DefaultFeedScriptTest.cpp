// A Tesk without a script of its own runs the default script natively: every refresh must give
// what evaluating that script gives, without engine state. Each case runs two Tesks over the
// same server answers: one without a script (native) and one whose script is the default
// script's text (the engine), and compares what they did.

#include "script/DefaultFeedScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/JobPool.h"
#include "core/Lock.h"
#include "docs/FakeTile.h"
#include "docs/IconSlot.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "docs/TeskStateCodec.h"
#include "markup/MarkupWriter.h"
#include "net/HttpClient.h"
#include "script/ScriptContext.h"
#include "script/ScriptDiagnostics.h"
#include "script/ScriptJob.h"
#include "script/ScriptValue.h"
#include "script/TeskObject.h"
#include "script/TeskScriptRuntime.h"
#include "support/HttpTestServer.h"
#include "support/TemporaryFolder.h"
#include "support/TestCurl.h"
#include "support/TestScriptEngine.h"
#include "support/WatchdogRunner.h"

namespace {

using namespace std::chrono_literals;

// The value each job of a context ended with.
class JobRecorder final : public ScriptDiagnostics
{
public:
    // Script errors and messages are ignored; only the ends of jobs are recorded.
    void scriptFailed(ScriptContext&, std::string_view, int, int) override { }
    void scriptMessage(ScriptContext&, Message, std::string_view) override { }
    // Called from the script threads. Values are kept per context in the order the jobs end, and
    // each waiter is woken to check its count.
    void jobDone(ScriptJob& job, const ScriptValue& value) override
    {
        std::lock_guard guard(m_mutex);
        m_values[job.context()].push_back(value);
        m_changed.notify_all();
    }
    // Waits for the context's job number `count`, and answers its value ("timeout" after a
    // minute).
    std::string waitFor(const ScriptContext& context, size_t count)
    {
        std::unique_lock lock(m_mutex);
        // count starts at 1, so count 2 waits for the context's second finished job. Indexing the
        // map adds an empty list for a context not seen yet.
        if (!m_changed.wait_for(lock, 60s, [&] { return m_values[&context].size() >= count; }))
            return "timeout";
        const ScriptValue& value = m_values[&context][count - 1];
        switch (value.kind()) {
        case ScriptValueKind::None:
            return "None";
        case ScriptValueKind::Undefined:
            return "Undefined";
        case ScriptValueKind::Boolean:
            return value.isTrue() ? "true" : "false";
        // Every other kind, numbers included, comes out as "other".
        default:
            return "other";
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<const ScriptContext*, std::vector<ScriptValue>> m_values;
};

std::string teskFile(const std::string& locations, bool withDefaultScript)
{
    // Both files get the same locations; only the engine copy embeds DefaultScript in a CDATA
    // section, which gives it a script of its own.
    std::string text = "<tesk>\n<identity><title>Feed</title></identity>\n" + locations;
    if (withDefaultScript)
        text += std::string("<teskscript><![CDATA[") + TeskDocument::DefaultScript + "]]></teskscript>\n";
    return text + "</tesk>\n";
}

// Everything a refresh can change in a document, as one text.
std::string stateOf(TeskDocument& document, const TemporaryFolder& folder)
{
    std::string text;
    {
        // Takes the item lock, then the removed list's lock, always in this order, while both
        // lists are copied.
        std::lock_guard visible(document.itemLock());
        std::lock_guard removed(document.removedItems().lock());
        for (const auto* list : { &document.visibleItems(), &document.removedItems() }) {
            text += list == &document.visibleItems() ? "visible:\n" : "removed:\n";
            // Missing optional fields print as "-", so a missing field and an empty one differ.
            for (const TeskItem* item : list->snapshot())
                text += item->title().value_or("-") + " | " + item->link().value_or("-") + " | "
                    + item->iid().value_or("-") + " | " + item->note().value_or("-") + " | "
                    + item->extra().value_or("-") + " | state " + std::to_string(item->state())
                    + (item->alerting() ? " alerting" : "") + (item->fresh() ? " fresh" : "") + "\n";
        }
    }
    text += std::string("alerting ") + (document.alerting() ? "yes" : "no") + ", fresh "
        + (document.isFresh() ? "yes" : "no") + ", icon " + document.pictures().overrideText(IconSlotId::A)
        + "\n";
    // The state entry as the preferences file holds it, under one name for both.
    MarkupWriter writer;
    // Both documents write their entry to the same entry.xml in turn, and each reads it back right
    // away.
    if (writer.open(folder.file("entry.xml"))) {
        TeskStateCodec::write(document, writer, 0);
        writer.close();
    }
    std::string entry = folder.read("entry.xml");
    // Only the first occurrence of the file name becomes TESK, as native.tesk and engine.tesk
    // would otherwise differ.
    size_t name = entry.find(document.fileName());
    if (name != std::string::npos)
        entry.replace(name, document.fileName().size(), "TESK");
    // The refresh times differ by the time between the two refreshes.
    size_t time = entry.find("<lastrefresh>");
    // Erases the opening tag and the time, leaving a lone "</lastrefresh>" in both texts, which is
    // enough to compare them.
    if (time != std::string::npos)
        entry.erase(time, entry.find("</lastrefresh>") - time);
    // at + 10 skips the 10 characters of "<creation>", so each value is cleared and
    // "<creation></creation>" stays; the search goes on from at + 1 to the next item.
    for (size_t at = entry.find("<creation>"); at != std::string::npos; at = entry.find("<creation>", at + 1))
        entry.erase(at + 10, entry.find("</creation>", at) - at - 10);
    return text + entry;
}

std::string requestOf(const RecordedRequest& request)
{
    // Method and target, each header on its own line, then the body, so two requests compare equal
    // only if all of these match.
    std::string text = request.method + " " + request.target + "\n";
    for (const auto& [name, value] : request.headers)
        text += name + ": " + value + "\n";
    return text + request.body;
}

class DefaultFeedScriptTest : public testing::Test
{
protected:
    DefaultFeedScriptTest()
        : m_pool(0)
    {
        // Two Script threads are added to the pool, so both documents can have a job running at
        // once, as the stop test needs.
        m_pool.addThread(JobKind::Script);
        m_pool.addThread(JobKind::Script);
    }
    ~DefaultFeedScriptTest() override
    {
        // The documents go first: their contexts end on their own threads.
        m_native.reset();
        m_engine.reset();
    }

    void load(const std::string& locations)
    {
        // Writes both Tesks, attaches each to the test engine reporting to the recorder, loads
        // them, and waits for each load job to end with Undefined. Called again for each case, it
        // replaces both documents.
        ASSERT_TRUE(m_folder.write("native.tesk", teskFile(locations, false)));
        ASSERT_TRUE(m_folder.write("engine.tesk", teskFile(locations, true)));
        m_native = std::make_unique<TeskDocument>(
            "native.tesk", EngineServices { .jobPool = &m_pool, .http = &m_http });
        TeskScriptRuntime::attachTo(*m_native, withTestEngine({ .diagnostics = &m_recorder }));
        m_engine = std::make_unique<TeskDocument>(
            "engine.tesk", EngineServices { .jobPool = &m_pool, .http = &m_http });
        TeskScriptRuntime::attachTo(*m_engine, withTestEngine({ .diagnostics = &m_recorder }));
        ASSERT_TRUE(m_native->loadFile(m_folder.path() + "/"));
        ASSERT_TRUE(m_engine->loadFile(m_folder.path() + "/"));
        ASSERT_FALSE(m_native->hasOwnScript());
        ASSERT_TRUE(m_engine->hasOwnScript());
        m_native->queueLoad();
        m_engine->queueLoad();
        EXPECT_EQ(m_recorder.waitFor(nativeRuntime().context(), 1), "Undefined");
        EXPECT_EQ(m_recorder.waitFor(engineRuntime().context(), 1), "Undefined");
        // The load is each context's first job; every refresh adds one.
        m_jobs = 1;
    }

    // Refreshes both, one after the other, with the server answering `reply`; expects the same
    // result, request and state from both, and answers the result.
    std::string refreshBoth(const TestReply& reply)
    {
        // Every request of this refresh gets the same reply.
        m_server.setHandler([reply](const RecordedRequest&) { return reply; });
        // Both documents have run the same number of jobs, so one counter names the job to wait
        // for on each.
        ++m_jobs;
        int before = m_server.hits();
        m_native->startRefresh();
        std::string native = m_recorder.waitFor(nativeRuntime().context(), m_jobs);
        std::vector<RecordedRequest> requests = m_server.requests();
        // Comparing hits before and after tells whether this refresh made a request; only then is
        // the last recorded one used.
        std::string nativeRequest = m_server.hits() > before ? requestOf(requests.back()) : "no request";
        before = m_server.hits();
        // The engine refresh starts only after the native one has ended, so the two requests never
        // mix.
        m_engine->startRefresh();
        std::string engine = m_recorder.waitFor(engineRuntime().context(), m_jobs);
        requests = m_server.requests();
        std::string engineRequest = m_server.hits() > before ? requestOf(requests.back()) : "no request";
        EXPECT_EQ(native, engine);
        EXPECT_EQ(nativeRequest, engineRequest);
        EXPECT_EQ(stateOf(*m_native, m_folder), stateOf(*m_engine, m_folder));
        return native;
    }

    // Called without options, only to reach the runtime attached in load.
    TeskScriptRuntime& nativeRuntime() { return TeskScriptRuntime::attachTo(*m_native); }
    TeskScriptRuntime& engineRuntime() { return TeskScriptRuntime::attachTo(*m_engine); }

    TemporaryFolder m_folder;
    WatchdogRunner m_watchdog;
    // The client uses the test curl handle under the watchdog's watch, which is why m_watchdog is
    // declared, and so built, first.
    HttpClient m_http { &testCurl(), &m_watchdog.watch() };
    HttpTestServer m_server;
    JobPool m_pool;
    JobRecorder m_recorder;
    std::unique_ptr<TeskDocument> m_native;
    std::unique_ptr<TeskDocument> m_engine;
    size_t m_jobs { 0 };
};

TEST_F(DefaultFeedScriptTest, FeedsGiveWhatTheScriptGivesWithoutEngineState)
{
    load("<locations><contentsource>" + m_server.url("/feed?id=7")
        + "</contentsource>"
          "<icon>"
        + m_server.url("/file-icon.gif")
        + "</icon></locations>\n"
          "<setup><referer>http://home.example/</referer></setup>\n");
    const std::string rss = "<rss><channel><item><title>One</title><link>http://a.example/1</link>"
                            "<description>First &amp; best</description></item>"
                            "<item><title>Two</title><link>http://a.example/2</link></item></channel></rss>";
    struct Case
    {
        const char* name;
        TestReply reply;
        const char* result;
    };
    // The cases run in order on the same pair of documents, so each sees the items earlier cases
    // left, and the second RSS reply tests merging into them.
    const Case cases[] {
        { "an RSS feed", TestReply::ok(rss), "true" },
        { "the same feed again, merged", TestReply::ok(rss), "true" },
        { "TeskFood with purge, iids and the icon",
            TestReply::ok("<teskfood><purge></purge><ticon>http://icons.example/t.gif</ticon>"
                          "<item iid=\"a\"><title>One</title><note>new note</note><extra>x</extra></item>"
                          "<item iid=b><title>Three</title></item></teskfood>"),
            "true" },
        { "TeskFood without an icon", TestReply::ok("<teskfood><item><title>Four</title></item></teskfood>"),
            "true" },
        { "an error page", TestReply::status(500, "Server Error", "<html>down</html>"), "true" },
        { "an empty body", TestReply::ok(""), "true" },
        { "a body with a zero byte",
            TestReply::ok(std::string("<item><title>Five</title></item>\0<item><title>Six</title></item>",
                sizeof "<item><title>Five</title></item>\0<item><title>Six</title></item>" - 1)),
            "true" },
        { "a connection closed without an answer", TestReply {}, "true" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refreshBoth(c.reply), c.result);
    }
    // After all cases only the engine copy has engine state; the native path never built any.
    EXPECT_FALSE(nativeRuntime().context().hasEngineState());
    EXPECT_TRUE(engineRuntime().context().hasEngineState());
}

TEST_F(DefaultFeedScriptTest, AddressesThatGiveNoBodyAndNoContentSourceAnswerFalse)
{
    struct Case
    {
        const char* name;
        std::string locations;
    };
    // None of these may reach the server: the refresh answers false and hits stays 0.
    const Case cases[] {
        { "no content source", "" },
        { "an address with its fragment after the query",
            "<locations><contentsource>http://127.0.0.1/a?b#c</contentsource></locations>" },
        { "an empty content source", "<locations><contentsource></contentsource></locations>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads fresh documents.
        load(c.locations);
        EXPECT_EQ(refreshBoth(TestReply::ok("unused")), "false");
        EXPECT_EQ(m_server.hits(), 0);
        EXPECT_FALSE(nativeRuntime().context().hasEngineState());
    }
}

TEST_F(DefaultFeedScriptTest, EngineStateMadeLaterHoldsTheDefaultScript)
{
    load("<locations><contentsource>" + m_server.url("/feed") + "</contentsource></locations>\n");
    EXPECT_EQ(refreshBoth(TestReply::ok("<item><title>One</title></item>")), "true");
    ASSERT_FALSE(nativeRuntime().context().hasEngineState());

    // Something else asks for the engine (an event handler, say): the script is there.
    ScriptContext& context = nativeRuntime().context();
    // Evaluating any expression builds engine state on the native context, and onRefresh is then
    // defined there from the default script.
    EXPECT_EQ(context.evaluate("typeof onRefresh", ScriptStart::Event).text(), "function");
    EXPECT_TRUE(context.hasEngineState());
    // From now on the engine runs the refreshes, with the same outcome.
    EXPECT_EQ(refreshBoth(TestReply::ok("<item><title>Two</title></item>")), "true");
}

TEST_F(DefaultFeedScriptTest, AbortCutsANativeRefreshWaitingForItsServer)
{
    load("<locations><contentsource>" + m_server.url("/slow") + "</contentsource></locations>\n");
    // never() leaves the request unanswered, so the refresh waits until it is cancelled.
    m_server.setReply("/slow", TestReply::never());
    m_native->startRefresh();
    // Cancels only once the server holds the request, so the abort hits the waiting fetch.
    ASSERT_TRUE(m_server.waitForRequests(1));
    auto start = std::chrono::steady_clock::now();
    m_native->cancelRefresh();
    // Job 2, the refresh, must end with None, and within 5 seconds.
    EXPECT_EQ(m_recorder.waitFor(nativeRuntime().context(), 2), "None");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(nativeRuntime().context().hasEngineState());
}

}

namespace {

std::vector<std::string> itemsOf(TeskDocument& document)
{
    std::vector<std::string> items;
    std::lock_guard guard(document.itemLock());
    for (const TeskItem* item : document.visibleItems().snapshot())
        items.push_back(item->title().value_or("-") + " | " + item->link().value_or("-"));
    return items;
}

TEST_F(DefaultFeedScriptTest, FeedsAreReadAsFetchedInTheirEncodingAndAddress)
{
    load("<locations><contentsource>" + m_server.url("/moved") + "</contentsource></locations>\n");
    // The content source answers with a redirect; the feed itself is set as the reply of
    // /feeds/news.xml.
    const TestReply redirection = TestReply::status(302, "Found", "", { "Location: /feeds/news.xml" });

    m_server.setReply("/feeds/news.xml",
        TestReply::ok("<rss><item><title>Caf\xE9 \x93quoted\x94</title><link>000001.html</link></item></rss>",
            { "Content-Type: text/xml; charset=windows-1252" }));
    EXPECT_EQ(refreshBoth(redirection), "true");
    // 000001.html is relative, so it is expected to resolve against the redirected
    // /feeds/news.xml, not against /moved.
    EXPECT_EQ(itemsOf(*m_native),
        std::vector<std::string>({ "Café “quoted” | " + m_server.url("/feeds/000001.html") }));

    std::string utf16;
    // Each UTF-16 unit is written high byte first, with no byte order mark and no charset header,
    // and the feed must still read as the text below.
    for (char16_t unit : std::u16string(u"<rss><item><title>Grüße</title><link>/g</link></item></rss>")) {
        utf16 += char(unit >> 8);
        utf16 += char(unit & 0xFF);
    }
    m_server.setReply("/feeds/news.xml", TestReply::ok(utf16));
    EXPECT_EQ(refreshBoth(redirection), "true");
    EXPECT_EQ(itemsOf(*m_native).front(), "Grüße | " + m_server.url("/g"));
}

TEST_F(DefaultFeedScriptTest, StopRefreshDuringTheReadingStopsItOnBothPaths)
{
    load("<locations><contentsource>" + m_server.url("/big.xml") + "</contentsource></locations>\n");
    std::string feed;
    // 300 items, so the feed is still being read when the first item's layout cancels the refresh.
    for (int i = 0; i < 300; ++i)
        feed += "<item><title>Item " + std::to_string(i) + "</title></item>";
    m_server.setReply("/big.xml", TestReply::ok(feed));
    // Each tile stops its Tesk's refresh when the first item arrives, as "Stop Refresh" does.
    FakeTile nativeTile;
    FakeTile engineTile;
    nativeTile.onLayout = [this] { m_native->cancelRefresh(); };
    engineTile.onLayout = [this] { m_engine->cancelRefresh(); };
    m_native->setTile(&nativeTile);
    m_engine->setTile(&engineTile);

    m_native->startRefresh();
    m_engine->startRefresh();
    EXPECT_EQ(m_recorder.waitFor(nativeRuntime().context(), 2), "None");
    EXPECT_EQ(m_recorder.waitFor(engineRuntime().context(), 2), "None");
    // On both paths only the first item was added, and it has no link.
    EXPECT_EQ(itemsOf(*m_native), std::vector<std::string>({ "Item 0 | " }));
    EXPECT_EQ(itemsOf(*m_engine), std::vector<std::string>({ "Item 0 | " }));
    // The tiles are locals, so the documents must stop pointing at them before the test ends.
    m_native->setTile(nullptr);
    m_engine->setTile(nullptr);
}

}
