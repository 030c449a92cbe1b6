/*
 * Tests how a single TeskDocument refreshes as ticks come. The tests cover when the countdown
 * starts and queues the script's refresh, and how being off line, alerts, failures and non-boolean
 * results change its state. They also cover how cancelling treats queued jobs and how pending
 * clicks are carried out. The Refresh fixture writes t.tesk with a default link and the test's
 * script, attaches a script runtime that runs on one script thread, loads the Tesk and waits for
 * the load job to end. Each test then sets state and calls tick directly.
 */
#include "FakeHost.h"
#include "support/Eventually.h"
#include "support/TemporaryFolder.h"
#include "support/TestFiles.h"
#include "support/TestScriptEngine.h"

#include "core/JobPool.h"
#include "core/Process.h"
#include "docs/TeskCollection.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "script/ScriptContext.h"
#include "script/ScriptJob.h"
#include "script/ScriptValue.h"
#include "script/TeskObject.h"
#include "script/TeskScriptRuntime.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Wall-clock seconds, the scale lastRefresh and tick use.
uint32_t realNow()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

// Sets the looping preference before entering an endless loop, so a test can see the refresh has
// started and know that only an abort can end it.
const char* const LoopingScript
    = "function onRefresh () { Prefs.setPref ('looping', 'yes'); while (true) { } }";

// A Tesk whose script the test gives, in a collection whose host says whether it is on line.
class Refresh : public testing::Test
{
protected:
    Refresh()
        : pool(0)
        , collection(&host, root.path(), nullptr)
    {
        Process::resetForTests();
        pool.addThread(JobKind::Script);
        std::filesystem::create_directory(root.file("mytesks"));
    }
    ~Refresh() override
    {
        if (document) {
            // Cancel first, so a looping refresh ends and the queue can drain before the document
            // is destroyed.
            document->cancelRefresh();
            eventually([&] { return runtime->jobs().count() == 0; });
            document.reset();
        }
        Process::resetForTests();
    }

    // Loads the script and runs its Load job.
    void load(const std::string& script)
    {
        root.write("mytesks/t.tesk",
            "<tesk><locations><defaultlink>http://example.org/home</defaultlink></locations>"
            "<teskscript><![CDATA["
                + script + "]]></teskscript></tesk>");
        document = std::make_unique<TeskDocument>("t.tesk", EngineServices { &pool });
        runtime = &TeskScriptRuntime::attachTo(*document, withTestEngine());
        document->setCollection(&collection);
        document->setTile(&tile);
        // loadFile reads from the collection's Tesk folder, which is where t.tesk was written.
        ASSERT_TRUE(document->loadFile(collection.teskFolder()));
        document->queueLoad();
        ASSERT_TRUE(idle());
    }

    bool idle()
    {
        return eventually([&] { return runtime->jobs().count() == 0; });
    }

    // Waits until the looping script below has begun its loop, so that an abort reaches it.
    bool looping()
    {
        return eventually([&] { return document->dynamicPreferences().value("looping").has_value(); });
    }

    TemporaryFolder root;
    FakeHost host;
    JobPool pool;
    TeskCollection collection;
    FakeTile tile;
    std::unique_ptr<TeskDocument> document;
    TeskScriptRuntime* runtime { nullptr }; // the document's own
};

TEST_F(Refresh, TheCountdownStartsOnceThePeriodHasPassedAndQueuesTheRefreshAtOne)
{
    load("var runs = 0; function onRefresh () { ++runs; return true; }");
    uint32_t now = realNow();
    // Five seconds short of two hours since the last refresh: no countdown starts.
    document->setLastRefresh(now - 120 * 60 + 5);
    document->tick(now, 0);
    EXPECT_EQ(document->countdown(), 0);

    // One second past two hours: the countdown starts at 5 and lastRefresh moves to now, so the
    // countdown does not start again at once.
    document->setLastRefresh(now - 120 * 60 - 1);
    document->tick(now, 0);
    EXPECT_EQ(document->countdown(), 5);
    EXPECT_EQ(document->lastRefresh(), now);
    EXPECT_EQ(document->activity(), Activity::Waiting);
    for (int32_t expected : { 4, 3, 2, 1 }) {
        document->tick(now, 0);
        EXPECT_EQ(document->countdown(), expected);
    }
    // Cleared so that the refresh result, not the earlier state, sets the fresh flag.
    document->setFresh(false);
    // At 1, the tick queues the refresh and the countdown drops to 0.
    document->tick(now, 0);
    EXPECT_EQ(document->countdown(), 0);
    ASSERT_TRUE(idle());
    EXPECT_TRUE(document->isFresh());
    EXPECT_GE(document->lastRefresh(), now);
    // The script ran onRefresh exactly once.
    EXPECT_EQ(runtime->context().evaluate("runs").value(), 1);
    document->tick(now, 0);
    EXPECT_EQ(document->activity(), Activity::Idle);
    EXPECT_GT(tile.ticks, 0);
}

TEST_F(Refresh, ATeskThatNeverRefreshedDoesNotStartByItself)
{
    load("function onRefresh () { return true; }");
    // 0 means never refreshed; no period counts from it.
    document->setLastRefresh(0);
    document->tick(realNow(), 0);
    EXPECT_EQ(document->countdown(), 0);
}

TEST_F(Refresh, OffLineTheCountdownHoldsAtOne)
{
    load("function onRefresh () { return true; }");
    host.online = false;
    document->setCountdown(2);
    // From 2, the first tick goes to 1, and off line the next ticks keep it there without queuing
    // a job.
    document->tick(realNow(), 0);
    document->tick(realNow(), 0);
    document->tick(realNow(), 0);
    EXPECT_EQ(document->countdown(), 1);
    EXPECT_EQ(runtime->jobs().count(), 0u);
    host.online = true;
    // Back on line, the held 1 queues the refresh.
    document->tick(realNow(), 0);
    EXPECT_EQ(document->countdown(), 0);
    EXPECT_TRUE(idle());
}

TEST_F(Refresh, AStartingRefreshClearsItemAlertsUnlessTheTeskAlerts)
{
    load("function onRefresh () { return true; }");
    auto item = std::make_unique<TeskItem>(*document);
    item->setTitleAsRead("a");
    document->addItem(std::move(item));
    document->visibleItems().at(0)->setAlerting(true);
    // Only the item alerts, so the starting refresh clears the item's alert.
    document->setAlerting(false);
    document->setCountdown(1);
    document->tick(realNow(), 0);
    EXPECT_FALSE(document->visibleItems().at(0)->alerting());
    ASSERT_TRUE(idle());

    document->visibleItems().at(0)->setAlerting(true); // the Tesk alerts too now
    document->setCountdown(1);
    document->tick(realNow(), 0);
    // With the Tesk alerting, the item keeps its alert.
    EXPECT_TRUE(document->visibleItems().at(0)->alerting());
    EXPECT_TRUE(idle());
}

TEST_F(Refresh, ActivityShowsARunningJobAndOneRunningLongerThanTwentySeconds)
{
    load(LoopingScript);
    uint32_t now = realNow();
    document->tick(now, 0);
    EXPECT_EQ(document->activity(), Activity::Idle);
    document->startRefresh();
    ASSERT_TRUE(looping());
    document->tick(realNow(), 0);
    EXPECT_EQ(document->activity(), Activity::Running);
    int repaints = tile.repaints;
    // 25 seconds after the start is past the twenty-second limit, so the activity turns long and
    // the tile repaints.
    document->tick(realNow() + 25, 0);
    EXPECT_EQ(document->activity(), Activity::RunningLong);
    EXPECT_GT(tile.repaints, repaints);
    document->cancelRefresh();
    // Cancelling sets the activity back at once, before the job has stopped.
    EXPECT_EQ(document->activity(), Activity::Idle);
    ASSERT_TRUE(idle());
    document->tick(realNow(), 0);
    EXPECT_EQ(document->activity(), Activity::Idle);
}

TEST_F(Refresh, CancellingStopsTheRunningRefreshDeletesTheWaitingOneAndKeepsTheLoad)
{
    load(LoopingScript);
    document->startRefresh();
    ASSERT_TRUE(looping());
    document->queueLoad();
    // A second refresh waits behind the Load; the queue now holds the running refresh, the Load
    // and this one.
    runtime->jobs().append(
        new ScriptJob(runtime, &runtime->context(), ScriptJob::refreshText, ScriptJobType::Refresh));
    ASSERT_EQ(runtime->jobs().count(), 3u);
    document->setCountdown(7);

    document->cancelRefresh();
    EXPECT_EQ(document->countdown(), 0);
    EXPECT_EQ(document->activity(), Activity::Idle);
    {
        std::lock_guard guard(runtime->jobs().lock());
        // At most two jobs: the running refresh may still be listed until it stops, but the
        // waiting refresh is gone and the Load is last.
        ASSERT_LE(runtime->jobs().count(), 2u);
        ScriptJob* last = runtime->jobs().at(runtime->jobs().count() - 1);
        EXPECT_EQ(last->type(), ScriptJobType::Load);
    }
    // The looping refresh stops and the Load runs; had the waiting refresh stayed, the queue
    // would never empty.
    EXPECT_TRUE(idle());
}

TEST_F(Refresh, AFailedRefreshKeepsTheTeskFreshForTwoAndAHalfMinutes)
{
    load("function onRefresh () { return false; }");
    uint32_t now = realNow();
    document->setFresh(true);
    // 100 seconds is within the 150 seconds, so a false result keeps the Tesk fresh and still
    // moves lastRefresh.
    document->setLastRefresh(now - 100);
    document->setCountdown(1);
    document->tick(now, 0);
    ASSERT_TRUE(idle());
    EXPECT_TRUE(document->isFresh());
    EXPECT_GE(document->lastRefresh(), now);

    // 200 seconds is past the 150, so the failure makes the Tesk stale.
    document->setLastRefresh(now - 200);
    document->setCountdown(1);
    document->tick(now, 0);
    ASSERT_TRUE(idle());
    EXPECT_FALSE(document->isFresh());
}

TEST_F(Refresh, ARefreshWithoutABooleanChangesNothing)
{
    load("function onRefresh () { return 'done'; }");
    document->setFresh(false);
    // A string result leaves both the fresh flag and lastRefresh as set.
    document->setLastRefresh(1234);
    document->setCountdown(1);
    document->tick(realNow(), 0);
    ASSERT_TRUE(idle());
    EXPECT_FALSE(document->isFresh());
    EXPECT_EQ(document->lastRefresh(), 1234u);
}

TEST_F(Refresh, PendingClicksOpenTheDefaultLinkOrActivateTheItem)
{
    load("function onRefresh () { return true; }");
    for (auto [title, link] : { std::pair { "linked", "http://example.org/1" }, std::pair { "plain", "" } }) {
        auto item = std::make_unique<TeskItem>(*document);
        item->setTitleAsRead(title);
        if (*link)
            item->setLink(link);
        item->setAlerting(true);
        document->addItem(std::move(item));
    }
    // TitleClick opens the Tesk's default link.
    document->setPendingClick(TeskDocument::TitleClick);
    document->tick(realNow(), 0);
    // Click 0 is the linked item: its link opens, it is marked visited and its alert ends.
    document->setPendingClick(0);
    document->tick(realNow(), 0);
    // Click 1 is the item without a link: its alert ends, but it is not visited and nothing opens.
    document->setPendingClick(1);
    document->tick(realNow(), 0);
    // Click 7 is past the items: nothing happens, and the click is still cleared.
    document->setPendingClick(7);
    document->tick(realNow(), 0);
    EXPECT_EQ(document->pendingClick(), TeskDocument::NoClick);
    {
        // host.links is guarded by the host's mutex.
        std::lock_guard guard(host.mutex);
        EXPECT_EQ(
            host.links, (std::vector<std::string> { "http://example.org/home", "http://example.org/1" }));
    }
    EXPECT_TRUE(document->visibleItems().at(0)->visited());
    EXPECT_FALSE(document->visibleItems().at(0)->alerting());
    EXPECT_FALSE(document->visibleItems().at(1)->visited());
    EXPECT_FALSE(document->visibleItems().at(1)->alerting());
}

}
