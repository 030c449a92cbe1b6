/*
 * Tests the JSON lines the runner reports. RunnerReport::itemLines gives one object per item,
 * visible items first and removed ones after, and ItemCounts::of counts them.
 * RunnerReport::summaryLine lists each job outcome with the document's counts and the run time.
 * The add helper stamps every item with the fixed time Now, so nothing depends on the clock.
 */
#include "runner/RunnerReport.h"

#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t Now = 1'700'000'000;

void add(TeskDocument& document, std::string_view title, std::optional<std::string_view> link = std::nullopt)
{
    auto item = std::make_unique<TeskItem>(document, Now);
    item->setTitle(title);
    if (link)
        item->setLink(*link);
    item->setFresh(true);
    document.addItem(std::move(item));
}

TEST(RunnerReport, EveryItemIsOneLineVisibleFirstThenRemoved)
{
    TeskDocument document("t.tesk");
    add(document, "First", "http://a/1");
    add(document, "Second");
    add(document, "Third");
    // Removing item 0 with KeepRemoved moves "First" to the removed list, so "Second" and "Third"
    // are visible and "First" is reported last with removed true.
    document.removeItem(0, ItemRemoval::KeepRemoved);
    {
        // The setters run under the document's item lock.
        std::lock_guard guard(document.itemLock());
        TeskItem* second = document.visibleItems().at(0);
        second->setIid("42");
        second->setNote("a \"quoted\"\nnote");
        second->setExtra("x");
        second->setVisited(true);
        second->setAlerting(true);
        document.visibleItems().at(1)->setHidden(true);
    }

    std::vector<std::string> lines = RunnerReport::itemLines(document);
    ASSERT_EQ(lines.size(), 3u);
    // Missing optional fields come out as null, and the note's quotes and line feed are escaped as
    // \" and \n.
    EXPECT_EQ(lines[0],
        "{\"title\":\"Second\",\"link\":null,\"iid\":\"42\",\"note\":\"a "
        "\\\"quoted\\\"\\nnote\",\"extra\":\"x\","
        "\"visited\":true,\"hidden\":false,\"removed\":false,\"alerting\":true}");
    EXPECT_EQ(lines[1],
        "{\"title\":\"Third\",\"link\":null,\"iid\":null,\"note\":null,\"extra\":null,"
        "\"visited\":false,\"hidden\":true,\"removed\":false,\"alerting\":false}");
    EXPECT_EQ(lines[2],
        "{\"title\":\"First\",\"link\":\"http://a/1\",\"iid\":null,\"note\":null,\"extra\":null,"
        "\"visited\":false,\"hidden\":false,\"removed\":true,\"alerting\":false}");

    ItemCounts counts = ItemCounts::of(document);
    EXPECT_EQ(counts.visible, 2);
    EXPECT_EQ(counts.removed, 1);
    EXPECT_EQ(counts.alerting, 1);
    // Visible counts the hidden "Third" too, yet unvisited is expected to be 0 although "Third"
    // was never visited, because it is hidden.
    EXPECT_EQ(counts.unvisited, 0);
}

TEST(RunnerReport, TheSummaryNamesEachJobsResultAndTheCounts)
{
    TeskDocument document("t.tesk");
    add(document, "One");
    auto outcome = [](JobOutcome::Type type, JobOutcome::Kind kind, int32_t value = 0) {
        JobOutcome job;
        job.type = type;
        job.kind = kind;
        job.value = value;
        return job;
    };
    JobOutcome load = outcome(JobOutcome::Type::Load, JobOutcome::Kind::Undefined);
    JobOutcome refresh = outcome(JobOutcome::Type::Refresh, JobOutcome::Kind::Boolean, 1);
    // Only the job with timedOut set gets a "timedout":true member; the others have none.
    JobOutcome stopped = outcome(JobOutcome::Type::Refresh, JobOutcome::Kind::None);
    stopped.timedOut = true;
    JobOutcome number = outcome(JobOutcome::Type::Refresh, JobOutcome::Kind::Integer, -3);
    EXPECT_TRUE(refresh.returnedTrue());
    // returnedTrue holds for the Boolean with value 1, not for the Integer -3.
    EXPECT_FALSE(number.returnedTrue());
    // The one item "One" is unvisited, so unvisited is 1 while the document itself is not fresh;
    // 1.5 seconds is printed with three decimals.
    EXPECT_EQ(RunnerReport::summaryLine(document, { load, refresh, stopped, number }, 1.5),
        "{\"summary\":true,\"file\":\"t.tesk\",\"jobs\":["
        "{\"job\":\"Load\",\"kind\":\"Undefined\",\"value\":null},"
        "{\"job\":\"Refresh\",\"kind\":\"Boolean\",\"value\":true},"
        "{\"job\":\"Refresh\",\"kind\":\"None\",\"value\":null,\"timedout\":true},"
        "{\"job\":\"Refresh\",\"kind\":\"Integer\",\"value\":-3}],"
        "\"items\":1,\"removed\":0,\"alerting\":0,\"unvisited\":1,\"tesk_alerting\":false,\"fresh\":false,"
        "\"seconds\":1.500}");
}

}
