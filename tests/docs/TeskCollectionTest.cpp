/*
 * Tests TeskCollection, which restores Tesks from the entries in preferences.xml and from the
 * .tesk files in the mytesks folder, keeps them in step with that folder while running, and drives
 * them all from one tick. The Collection fixture builds a job pool with background, folder-watch
 * and script threads, writes files into a temporary folder and loads a collection through
 * loadWith. Each test therefore sets up files and entries first, then looks at the collection, the
 * fake host and the saved file. TickSchedule adds a running Ticker thread to check how long the
 * collection lets that ticker sleep.
 */
#include "FakeHost.h"
#include "support/Eventually.h"
#include "support/TemporaryFolder.h"
#include "support/TestFiles.h"
#include "support/TestScriptEngine.h"

#include "core/Files.h"
#include "core/JobPool.h"
#include "core/Process.h"
#include "core/Ticker.h"
#include "docs/RefreshRunner.h"
#include "docs/TeskCollection.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "markup/MarkupWriter.h"
#include "prefs/Settings.h"
#include "script/ScriptJob.h"
#include "script/TeskScriptRuntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Divisible by 60, so Minute + 30 falls mid-minute and Minute + 60 falls on the next whole minute.
constexpr uint32_t Minute = 1'700'006'400; // a whole minute

std::string teskFile(const std::string& title)
{
    // A minimal Tesk file: a title for the host's rows and an onRefresh that succeeds, so loads
    // and refreshes finish at once.
    return "<tesk><identity><title>" + title
        + "</title></identity>"
          "<teskscript><![CDATA[function onRefresh () { return true; }]]></teskscript></tesk>";
}

std::string entry(const std::string& file, const std::string& extra = "")
{
    // One <tesk> entry in the form preferences.xml holds it, with tabs and CRLF line ends. The
    // extra text adds more child elements, such as <visible> or layout fields.
    return "\t<tesk>\r\n\t\t<file>" + file + "</file>\r\n" + extra + "\t</tesk>\r\n";
}

class Collection : public testing::Test
{
protected:
    // The pool starts with no threads; the constructor then adds one thread per job kind the
    // collection uses.
    Collection()
        : pool(0)
    {
        Process::resetForTests();
        for (JobKind kind : { JobKind::Background, JobKind::FolderWatch, JobKind::Script })
            pool.addThread(kind);
        std::filesystem::create_directory(root.file("mytesks"));
    }
    ~Collection() override
    {
        // The collection goes before the settings it holds a pointer to.
        collection.reset();
        settings.reset();
        Process::resetForTests();
    }

    void addFile(const std::string& name, const std::string& title)
    {
        root.write("mytesks/" + name, teskFile(title));
    }

    // Loads the collection from a preferences file holding the entries.
    void loadWith(const std::string& entries)
    {
        root.write("preferences.xml", "<nimbrel>\r\n" + entries + "\r\n</nimbrel>");
        settings = Settings::load(root.path());
        // Saves run through the pool; one test sets this back to null so the save runs on the
        // calling thread.
        settings->setSavePool(&pool);
        collection = std::make_unique<TeskCollection>(&host, root.path(), settings.get(),
            TeskScriptRuntime::factory(withTestEngine()), EngineServices { &pool });
        collection->load();
    }

    std::vector<std::string> fileNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < collection->count(); ++i)
            names.push_back(collection->at(i)->fileName());
        return names;
    }

    // Polls until no Tesk has a script job left, so a test can check state after the loads queued
    // at startup have run.
    bool scriptsIdle()
    {
        return eventually([&] {
            for (int i = 0; i < collection->count(); ++i) {
                if (TeskScriptRuntime::attachTo(*collection->at(i)).jobs().count() > 0)
                    return false;
            }
            return true;
        });
    }

    TemporaryFolder root;
    FakeHost host;
    JobPool pool;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<TeskCollection> collection;
};

using Names = std::vector<std::string>;

TEST_F(Collection, RestoresTheEntriesInFileOrderThenAddsTheFilesWithoutEntry)
{
    addFile("a.tesk", "Alpha");
    addFile("b.tesk", "Beta");
    addFile("c.tesk", "Gamma");
    // The entries list c then a, and they name gone.tesk, which has no file; b.tesk has no entry.
    loadWith(entry("c.tesk", "\t\t<visible>false</visible>\r\n") + entry("a.tesk") + entry("gone.tesk"));
    // gone.tesk is dropped, the entries keep their order, and b.tesk, having no entry, comes last.
    EXPECT_EQ(fileNames(), (Names { "c.tesk", "a.tesk", "b.tesk" }));
    EXPECT_EQ(host.rowsNow(), (Names { "Gamma (hidden)", "Alpha", "Beta" }));
    auto* hidden = static_cast<FakeTile*>(collection->at(0)->tile());
    EXPECT_FALSE(hidden->shown);
    EXPECT_TRUE(static_cast<FakeTile*>(collection->at(1)->tile())->shown);
    EXPECT_TRUE(hidden->alwaysOnTop);
    EXPECT_EQ(hidden->alpha, 200);
    EXPECT_TRUE(scriptsIdle());
}

TEST_F(Collection, FilesWithoutEntryComeInByName)
{
    for (const char* name : { "d.tesk", "b.tesk", "a.tesk", "c.tesk" })
        addFile(name, name);
    loadWith(entry("c.tesk"));
    // Files without an entry follow the entries sorted by name, not in the order they were
    // written.
    EXPECT_EQ(fileNames(), (Names { "c.tesk", "a.tesk", "b.tesk", "d.tesk" }));
}

TEST_F(Collection, RestoredTesksRefreshStaggered)
{
    std::string entries;
    for (int i = 1; i <= 20; ++i) {
        std::string name = "t" + std::to_string(i) + ".tesk";
        addFile(name, name);
        entries += entry(name);
    }
    loadWith(entries);
    ASSERT_EQ(collection->count(), 20);
    for (int n = 1; n <= 20; ++n) {
        // Worked example: n = 1 gives (8*5+10)*2 = 100, so the first eight Tesks share the range
        // 100 to 139; n = 20 gives (20*5+10)*2 = 220, with a range up to 259.
        int base = (std::max(n, 8) * 5 + 10) * 2;
        int32_t countdown = collection->at(n - 1)->countdown();
        EXPECT_GE(countdown, base) << n;
        EXPECT_LT(countdown, base + 40) << n;
    }
    EXPECT_GE(collection->at(19)->countdown(), 220);
}

TEST_F(Collection, OffLineNothingIsStaggered)
{
    // Off line, no Tesk gets a starting countdown, whether or not it has an entry.
    host.online = false;
    addFile("a.tesk", "Alpha");
    addFile("b.tesk", "Beta");
    loadWith(entry("a.tesk"));
    EXPECT_EQ(collection->at(0)->countdown(), 0);
    EXPECT_EQ(collection->at(1)->countdown(), 0);
}

TEST_F(Collection, TilesAreSmallOrPlacedAsTheirEntriesSay)
{
    addFile("a.tesk", "A");
    addFile("b.tesk", "B");
    // a has a full saved position; b has a zero height.
    loadWith(entry("a.tesk", "\t\t<nx>1</nx><ny>2</ny><nw>8</nw><nh>4</nh>\r\n")
        + entry("b.tesk", "\t\t<nw>4</nw><nh>0</nh>\r\n"));
    auto* placed = static_cast<FakeTile*>(collection->at(0)->tile());
    auto* free = static_cast<FakeTile*>(collection->at(1)->tile());
    // A tile whose entry has a nonzero size is placed where the entry says; one with a zero height
    // is made small and put on a free area.
    EXPECT_TRUE(placed->placedAtSavedPosition);
    EXPECT_FALSE(placed->small);
    EXPECT_TRUE(free->placedOnFreeArea);
    EXPECT_TRUE(free->small);
}

TEST_F(Collection, AFileCopiedInWhileRunningBecomesATeskAndADeletedOneGoes)
{
    addFile("a.tesk", "Alpha");
    loadWith(entry("a.tesk",
        "\t\t<nx>0</nx><ny>0</ny><nw>9</nw><nh>5</nh><zx>0</zx><zy>0</zy><zw>11</zw><zh>7</zh>\r\n"));
    // Saving first clears the changed flag, so the changed flag checked below can only come from
    // adding the new Tesk.
    settings->save();
    ASSERT_FALSE(settings->isChanged());

    // Copied in the way a file manager does: written in pieces.
    std::string text = teskFile("Weather");
    {
        std::ofstream out(root.file("mytesks/Weather.tesk"), std::ios::binary);
        // Half the text, then a pause, so the folder watch can see the file before it is complete.
        out << text.substr(0, 20) << std::flush;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        out << text.substr(20);
    }
    // The Tesk is listed before it is loaded; marking the settings changed ends its adding.
    ASSERT_TRUE(eventually([&] { return collection->count() == 2 && settings->isChanged(); }));
    TeskDocument* added = collection->at(1);
    // The listed name is in lower case, though the file on disk is Weather.tesk.
    EXPECT_EQ(added->fileName(), "weather.tesk");
    EXPECT_TRUE(eventually([&] { return host.rowsNow() == Names { "Alpha", "Weather" }; }));
    EXPECT_GE(added->countdown(), 90); // 100 to 199, less the ticks gone meanwhile (none here)
    EXPECT_LT(added->countdown(), 200);
    // The new Tesk's sizes equal those in a.tesk's entry, nw 9 and zh 7.
    EXPECT_EQ(added->layout().nw, 9u);
    EXPECT_EQ(added->layout().zh, 7u);
    EXPECT_TRUE(static_cast<FakeTile*>(added->tile())->placedOnFreeArea);

    // Deleting a file while running removes its Tesk and its host row.
    std::filesystem::remove(root.file("mytesks/a.tesk"));
    ASSERT_TRUE(eventually([&] { return collection->count() == 1; }));
    EXPECT_EQ(collection->at(0)->fileName(), "weather.tesk");
    EXPECT_TRUE(eventually([&] { return host.rowsNow() == Names { "Weather" }; }));
}

TEST_F(Collection, TwoEntriesNamingOneFileBothExistAndTheFileStaysUntilTheLastGoes)
{
    addFile("a.tesk", "Alpha");
    // Both entries name a.tesk, and both load.
    loadWith(entry("a.tesk") + entry("a.tesk"));
    ASSERT_EQ(fileNames(), (Names { "a.tesk", "a.tesk" }));
    // Removing one Tesk leaves the file in place, because the other Tesk still uses it.
    collection->removeTesk(0);
    EXPECT_TRUE(fileExists(root.file("mytesks/a.tesk")));
    EXPECT_EQ(collection->count(), 1);
    // Removing the last Tesk that uses the file deletes it.
    collection->removeTesk(0);
    EXPECT_FALSE(fileExists(root.file("mytesks/a.tesk")));
    EXPECT_EQ(collection->count(), 0);
    // The deletion reaches the folder watch, which finds nothing to add.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(collection->count(), 0);
    EXPECT_TRUE(host.rowsNow().empty());
}

TEST_F(Collection, ReloadingATeskKeepsItsFileAndLosesItsState)
{
    addFile("a.tesk", "Alpha");
    loadWith(entry("a.tesk", "\t\t<fresh>true</fresh>\r\n"));
    TeskDocument* before = collection->at(0);
    EXPECT_TRUE(before->isFresh());
    // Reloading rebuilds the Tesk from the same file; the fresh flag came from the entry and is
    // not kept.
    collection->reloadTesk(0);
    ASSERT_EQ(collection->count(), 1);
    EXPECT_FALSE(collection->at(0)->isFresh());
    EXPECT_TRUE(fileExists(root.file("mytesks/a.tesk")));
}

TEST_F(Collection, TheActiveTilesTeskIsWrittenLast)
{
    addFile("a.tesk", "A");
    addFile("b.tesk", "B");
    addFile("c.tesk", "C");
    loadWith(entry("a.tesk") + entry("b.tesk") + entry("c.tesk"));
    // a's tile becomes active, which moves a's entry after b and c when saving.
    collection->setActiveTile(collection->at(0)->tile());
    ASSERT_TRUE(settings->save());
    std::string written = readFile(root.file("preferences.xml"));
    size_t a = written.find("<file>a.tesk</file>");
    size_t b = written.find("<file>b.tesk</file>");
    size_t c = written.find("<file>c.tesk</file>");
    EXPECT_LT(b, c);
    EXPECT_LT(c, a);
    // The last entry is followed by a blank line before the closing tag.
    EXPECT_NE(written.find("\t</tesk>\r\n\r\n</nimbrel>"), std::string::npos);
    EXPECT_EQ(written.find("gone.tesk"), std::string::npos);
}

TEST_F(Collection, AnEarlierVersionsEntriesCountColumnsFromOne)
{
    addFile("a.tesk", "A");
    // Written without CRLF and with a settings block, in the form the test treats as an earlier
    // version's; nx 4 and zx 2 load as one less, 3 and 1.
    root.write("preferences.xml",
        "<nimbrel><settings><autoremove>1</autoremove></settings>"
        "<tesk><file>a.tesk</file><nx>4</nx><zx>2</zx></tesk></nimbrel>");
    settings = Settings::load(root.path());
    collection = std::make_unique<TeskCollection>(&host, root.path(), settings.get(),
        TeskScriptRuntime::factory(withTestEngine()), EngineServices { &pool });
    collection->load();
    EXPECT_EQ(collection->at(0)->layout().nx, 3);
    EXPECT_EQ(collection->at(0)->layout().zx, 1);
}

struct TooltipCase
{
    int alerting;
    const char* tooltip;
};

void PrintTo(const TooltipCase& c, std::ostream* os)
{
    *os << c.alerting << " alerting";
}

class AlertTooltip : public testing::TestWithParam<TooltipCase>
{
};

TEST_P(AlertTooltip, CountsTheAlertingTesks)
{
    // alertTooltip is static, so it is checked without a collection.
    EXPECT_EQ(TeskCollection::alertTooltip(GetParam().alerting), GetParam().tooltip);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlertTooltip,
    testing::Values(TooltipCase { 0, "Varnhold Nimbrel - No Alerts" },
        TooltipCase { 1, "Varnhold Nimbrel - 1 Alert Active" },
        TooltipCase { 3, "Varnhold Nimbrel - 3 Alerts Active" }));

TEST_F(Collection, TheTrayTooltipFollowsTheAlertingTesks)
{
    for (const char* name : { "a.tesk", "b.tesk", "c.tesk" })
        addFile(name, name);
    // With no entries, all three files come in by name.
    loadWith("");
    ASSERT_EQ(collection->count(), 3);
    collection->tick(Minute + 1, 0);
    collection->at(1)->setAlerting(true);
    collection->tick(Minute + 1, 25);
    collection->at(0)->setAlerting(true);
    collection->at(2)->setAlerting(true);
    collection->tick(Minute + 1, 50);
    // Nothing changed since the last tick, and the expected list below has no tooltip for this
    // one.
    collection->tick(Minute + 1, 75);
    // After clearAlerts the next tick goes back to No Alerts.
    collection->clearAlerts();
    collection->tick(Minute + 1, 100);
    EXPECT_EQ(host.tooltipsNow(),
        (Names { "Varnhold Nimbrel - No Alerts", "Varnhold Nimbrel - 1 Alert Active",
            "Varnhold Nimbrel - 3 Alerts Active", "Varnhold Nimbrel - No Alerts" }));
    EXPECT_FALSE(collection->anyAlerting());
    EXPECT_GE(host.trayResets, 2);
}

namespace {

// A runner whose queue fills when the document queues and empties when the test says.
class QueueRunner final : public RefreshRunner
{
public:
    void scriptTextChanged() override { }
    void queueLoad() override { queued = true; }
    void queueRefresh() override { queued = true; }
    void cancelRefresh() override { }
    // The only state the collection can see: true from a queue call until stopAllJobs runs or the
    // test clears it.
    bool hasQueuedJobs() const override { return queued; }
    std::optional<uint32_t> evaluationStart() const override { return std::nullopt; }
    void stopAllJobs() override { queued = false; }
    std::atomic<bool> queued { false };
};

}

TEST_F(Collection, TheBarsShowRefreshingWhileAnyTeskHasAJobQueued)
{
    addFile("a.tesk", "A");
    addFile("b.tesk", "B");
    root.write("preferences.xml", "<nimbrel>\r\n</nimbrel>");
    settings = Settings::load(root.path());
    std::vector<QueueRunner*> runners;
    // The returned unique_ptr passes each runner to the collection; the vector only keeps raw
    // pointers so the test can drive the queues.
    collection = std::make_unique<TeskCollection>(&host, root.path(), settings.get(), [&](TeskDocument&) {
        auto runner = std::make_unique<QueueRunner>();
        runners.push_back(runner.get());
        return runner;
    });
    collection->load();
    // One runner per loaded file, created during load.
    ASSERT_EQ(runners.size(), 2u);
    // The loads the collection queued have run.
    for (QueueRunner* runner : runners)
        runner->queued = false;
    std::vector<bool> shown;
    auto tickAndLook = [&] {
        collection->tick(Minute + 1, 0);
        shown.push_back(host.refreshing);
    };
    tickAndLook();
    collection->at(1)->startRefresh();
    tickAndLook();
    // Still queued at the next tick, with nothing queued since.
    tickAndLook();
    collection->at(0)->queueLoad();
    runners[1]->queued = false;
    tickAndLook();
    runners[0]->queued = false;
    tickAndLook();
    // A queue that fills again after a tick found it empty is seen at the next.
    collection->at(0)->startRefresh();
    tickAndLook();
    // Traced: nothing queued; b queued; b still queued; b cleared but a queued by queueLoad; both
    // cleared; a queued again.
    EXPECT_EQ(shown, (std::vector<bool> { false, true, true, true, false, true }));
}

TEST_F(Collection, TheAlertGlowRisesToFourteenAndFallsEveryTwoTicks)
{
    addFile("a.tesk", "A");
    loadWith("");
    collection->at(0)->setAlerting(true);
    std::vector<int> levels;
    // 59 ticks: the 20th tick (index 19) takes the first step, level 14 is reached at index 45,
    // and the fall reaches 8 at index 57.
    for (int tick = 0; tick < 19 + 2 * 20; ++tick) {
        collection->tick(Minute + 1, 0);
        levels.push_back(collection->glowLevel());
    }
    // The first step after 20 ticks, then one every second tick.
    EXPECT_EQ(levels[18], 0);
    EXPECT_EQ(levels[19], 1);
    EXPECT_EQ(levels[20], 1);
    EXPECT_EQ(levels[21], 2);
    EXPECT_EQ(levels[19 + 2 * 13], 14);
    EXPECT_EQ(levels[19 + 2 * 14], 13);
    EXPECT_EQ(host.trayFrames, 10); // levels 2, 4, ..., 14 rising and 12, 10, 8 falling
}

TEST_F(Collection, RefreshAllGoesOnLineAndCancelAllStopsTheCountdowns)
{
    addFile("a.tesk", "A");
    addFile("b.tesk", "B");
    host.online = false;
    loadWith("");
    // refreshAll puts the host on line and gives the Tesks a countdown of 1.
    collection->refreshAll();
    EXPECT_TRUE(host.online);
    EXPECT_EQ(collection->at(0)->countdown(), 1);
    EXPECT_EQ(collection->at(1)->countdown(), 1);
    // cancelAll sets the countdowns back to 0.
    collection->cancelAll();
    EXPECT_EQ(collection->at(0)->countdown(), 0);
}

TEST_F(Collection, TheTickSavesAChangeAtTheNextWholeMinute)
{
    addFile("a.tesk", "A");
    loadWith("");
    settings->setSavePool(nullptr); // the save runs on the ticker thread then
    std::filesystem::remove(root.file("preferences.xml"));
    // The file is gone and the settings are marked changed, so only a save can bring the file
    // back.
    settings->markChanged();
    // Half past the minute: no save yet.
    collection->tick(Minute + 30, 0);
    EXPECT_FALSE(fileExists(root.file("preferences.xml")));
    // Minute + 60 is a whole minute, so the change is written.
    collection->tick(Minute + 60, 25);
    EXPECT_NE(readFile(root.file("preferences.xml")).find("<file>a.tesk</file>"), std::string::npos);
}

}

using namespace std::chrono_literals;

namespace {

// A collection on a running ticker whose sleep is a minute at most: whatever comes sooner while
// nothing needs every tick came because its time was known or because something woke the ticker.
class TickSchedule : public Collection
{
protected:
    TickSchedule()
        : ticker(60'000)
    {
        // The ticker runs on its own pool thread, added only here and started in quietTesk.
        pool.addThread(JobKind::Ticker);
    }
    ~TickSchedule() override
    {
        // Waits for script jobs, then stops the ticker before the collection it ticks is
        // destroyed.
        if (collection && collection->count() > 0)
            eventually([&] { return !collection->at(0)->hasQueuedScriptJobs(); });
        ticker.stop();
        collection.reset();
    }

    // One loaded Tesk with nothing due; the ticker runs when asked.
    TeskDocument& quietTesk(bool running = true)
    {
        addFile("a.tesk", "A");
        root.write("preferences.xml", "<nimbrel>\r\n</nimbrel>");
        settings = Settings::load(root.path());
        collection = std::make_unique<TeskCollection>(&host, root.path(), settings.get(),
            TeskScriptRuntime::factory(withTestEngine()), EngineServices { &pool, &ticker });
        collection->load();
        TeskDocument& document = *collection->at(0);
        EXPECT_TRUE(eventually([&] { return !document.hasQueuedScriptJobs(); }));
        // A zero countdown leaves nothing due by countdown.
        document.setCountdown(0);
        // The tick after the load job clears its trace.
        collection->tick(currentTime(), clockMilliseconds());
        if (running)
            pool.post(&ticker);
        // Waits until the Tesk no longer asks for every tick, so the ticker may sleep.
        EXPECT_TRUE(eventually([&] { return !document.needsEveryTick(); }));
        return document;
    }

    uint32_t askedNow() const { return collection->msUntilNextTick(currentTime(), clockMilliseconds()); }

    Ticker ticker;
};

}

TEST_F(TickSchedule, NothingDueLetsTheTickerSleepUntilTheNextMinuteAndWorkAsksForEveryTick)
{
    // The ticker stands still: what the cases start stays until they end it.
    TeskDocument& document = quietTesk(false);
    auto* tile = static_cast<FakeTile*>(document.tile());
    ASSERT_NE(tile, nullptr);
    const uint32_t now = currentTime();
    // The bounds are checked only away from a whole minute.
    if (now % 60 != 0) {
        const uint32_t asked = collection->msUntilNextTick(now, clockMilliseconds());
        // More than one tick period and no later than the next whole minute: the ticker sleeps
        // past ticks it need not run.
        EXPECT_GT(asked, uint32_t(Ticker::periodMs));
        EXPECT_LE(asked, msUntilTime((now / 60 + 1) * 60));
    }

    struct Case
    {
        const char* what;
        std::function<void()> start;
        std::function<void()> end;
    };
    // Each case starts one thing that needs every tick and ends it before the next case, so each
    // is seen alone.
    const Case cases[] = {
        { "a countdown", [&] { document.setCountdown(300); }, [&] { document.setCountdown(0); } },
        { "a pending click", [&] { document.setPendingClick(TeskDocument::TitleClick); },
            [&] { document.setPendingClick(TeskDocument::NoClick); } },
        { "an alert", [&] { document.setAlerting(true); }, [&] { document.setAlerting(false); } },
        { "a tile that animates", [&] { tile->animating = true; }, [&] { tile->animating = false; } },
    };
    for (const Case& c : cases) {
        c.start();
        EXPECT_TRUE(document.needsEveryTick()) << c.what;
        // Any one of these makes the collection ask for the very next tick.
        EXPECT_EQ(collection->msUntilNextTick(now, clockMilliseconds()), 0u) << c.what;
        c.end();
    }
}

TEST_F(TickSchedule, ARefreshDueByTimeStartsOnTimeWhileTheTickerSleeps)
{
    TeskDocument& document = quietTesk();
    const uint32_t due = currentTime() + 2;
    document.setRefreshMinutes(1);
    // With a one-minute period, a last refresh 61 seconds before due puts refreshDueTime exactly
    // at due.
    document.setLastRefresh(due - 61);
    EXPECT_EQ(document.refreshDueTime(), due);
    // The ticker is asked to wake no later than due, which is two seconds away.
    EXPECT_LE(askedNow(), 2000u);

    // The countdown of five ticks starts once the period has passed, the refresh runs and
    // moves the refresh time.
    ASSERT_TRUE(eventually([&] { return document.lastRefresh() >= due; }, 10s));
    EXPECT_LE(document.lastRefresh(), due + 5);

    // Off line nothing is due by time.
    host.online = false;
    // The Tesk is past due again, yet off line refreshDueTime gives 0.
    document.setLastRefresh(currentTime() - 61);
    EXPECT_EQ(document.refreshDueTime(), 0u);
}

TEST_F(TickSchedule, AnAlertStartsThePulseWhileTheTickerSleeps)
{
    TeskDocument& document = quietTesk();
    // Alerting while the ticker sleeps must wake it for the glow's ticks.
    document.setAlerting(true);
    // Twenty ticks, half a second, to the first step.
    EXPECT_TRUE(eventually([&] { return collection->glowLevel() >= 1; }, 10s));
    document.setAlerting(false);
    // The tray hears of it at the next tick.
    EXPECT_TRUE(eventually(
        [&] {
            const Names tips = host.tooltipsNow();
            return tips.size() >= 3 && tips.back() == "Varnhold Nimbrel - No Alerts";
        },
        10s));
}
