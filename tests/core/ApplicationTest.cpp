/*
 * Tests core Application on its own, with a local FakeApplicationWindows. It covers a pass that
 * picks at most one due upgrade check from today and the two last-upgrade times, and the tick that
 * runs that pass through hooks. It also checks start settings that bound script threads and
 * correct a future today, look changes that reach the windows only when they differ, and the
 * main-window commands by code.
 */
#include "core/Application.h"
#include "core/JobPool.h"
#include "core/Process.h"

#include "FakeApplicationWindows.h"

#include <gtest/gtest.h>

TEST(DailyUpgradePass, DecidesAtMostOneCheckADay)
{
    constexpr uint32_t day = 86'400;
    constexpr uint32_t now = 1'700'000'000;
    struct Case
    {
        const char* name;
        uint32_t today, lastProgram, lastTesk;
        DailyCheck check;
        uint32_t todayAfter, lastProgramAfter, lastTeskAfter;
    };
    // A pass needs more than a day since today, and a today of 0 only stamps all three times with
    // now. A program time older than four days, or a tesk time older than seven, makes that check
    // due. The program check goes first when both are due. The check that runs gets its time set
    // to now, as today does; for example, in the last row only lastTesk and today move.
    const Case cases[] = {
        { "first tick after a fresh installation", 0, 0, 0, DailyCheck::None, now, now, now },
        { "less than a day since the last pass", now - day + 1, 0, 0, DailyCheck::None, now - day + 1, 0, 0 },
        { "exactly a day is not later", now - day, 1, 1, DailyCheck::None, now - day, 1, 1 },
        { "program check due after four days", now - day - 1, now - 4 * day - 1, now,
            DailyCheck::ProgramUpgrade, now, now, now },
        { "four days exactly is not due", now - day - 1, now - 4 * day, now - 7 * day - 1,
            DailyCheck::TeskUpgrade, now, now - 4 * day, now },
        { "only one check a day, the program's first", now - 2 * day, now - 5 * day, now - 8 * day,
            DailyCheck::ProgramUpgrade, now, now, now - 8 * day },
        { "tesk check due after seven days", now - 2 * day, now - day, now - 7 * day - 1,
            DailyCheck::TeskUpgrade, now, now - day, now },
    };
    for (const Case& c : cases) {
        // Copies per row, because the pass writes the three times back through its references.
        uint32_t today = c.today, lastProgram = c.lastProgram, lastTesk = c.lastTesk;
        EXPECT_EQ(dailyUpgradePass(now, today, lastProgram, lastTesk), c.check) << c.name;
        EXPECT_EQ(today, c.todayAfter) << c.name;
        EXPECT_EQ(lastProgram, c.lastProgramAfter) << c.name;
        EXPECT_EQ(lastTesk, c.lastTeskAfter) << c.name;
    }
}

TEST(Application, TheTickStartsTheDueCheckThroughItsHook)
{
    Application application;
    int programChecks = 0, teskChecks = 0;
    application.hooks().startProgramUpgradeCheck = [&] { ++programChecks; };
    application.hooks().startTeskUpgradeCheck = [&] { ++teskChecks; };
    application.setToday(1000);
    application.setLastProgramUpgrade(1);
    application.setLastTeskUpgrade(1);
    // Both checks are due at 1'000'000, so the program one starts and today moves there. The next
    // tick, one second later, is within a day and does nothing.
    application.tick(1'000'000, 0);
    application.tick(1'000'001, 0);
    EXPECT_EQ(programChecks, 1);
    EXPECT_EQ(teskChecks, 0);
    EXPECT_EQ(application.today(), 1'000'000u);
}

TEST(Application, StartSettingsCorrectAFutureTodayAddScriptThreadsAndApplyTheLook)
{
    struct Case
    {
        int scriptThreads;
        int expectedScriptThreads;
    };
    // Counts outside 1 to 10 become 4; the pool, started with one script thread, ends at the
    // expected count.
    for (Case c : { Case { 1, 1 }, Case { 10, 10 }, Case { 4, 4 }, Case { 0, 4 }, Case { 11, 4 } }) {
        JobPool pool(0);
        pool.addThread(JobKind::Script);
        Application application;
        FakeApplicationWindows windows;
        application.setWindows(&windows);
        application.setScriptThreads(c.scriptThreads);
        application.setToday(5000);
        application.setStartValues(false, 128, true);
        // The now of 4000 is earlier than today 5000, so today is corrected to 4000.
        application.applyStartSettings(&pool, 4000);
        EXPECT_EQ(pool.threadCount(JobKind::Script), c.expectedScriptThreads) << c.scriptThreads;
        EXPECT_EQ(application.today(), 4000u);
        EXPECT_FALSE(application.online());
        EXPECT_EQ(application.alpha(), 128);
        EXPECT_TRUE(application.alwaysOnTop());
        EXPECT_EQ(windows.calls(), (std::vector<std::string> { "on top", "alpha 128" }));
    }
}

TEST(Application, LookChangesReachTheWindowsOnlyWhenTheValueChanges)
{
    Application application;
    FakeApplicationWindows windows;
    application.setWindows(&windows);
    // These equal the starting values, so no window call follows.
    application.setAlpha(255);
    application.setAlwaysOnTop(false);
    EXPECT_TRUE(windows.calls().empty());
    application.setAlpha(200);
    application.setAlpha(200);
    application.setAlwaysOnTop(true);
    EXPECT_EQ(windows.calls(), (std::vector<std::string> { "alpha 200", "on top" }));
}

TEST(Application, CommandsOfTheMainWindow)
{
    struct Case
    {
        int code;
        int argument;
        bool handled;
        std::vector<std::string> calls;
    };
    // Code 16's argument picks offline, which also stops refreshes, or online. Code 9 goes online
    // and refreshes all, and code 99 is left unhandled.
    const Case cases[] = {
        { 10, 0, true, { "minimise animated" } },
        { 11, 0, true, { "restore animated" } },
        { 16, 0, true, { "offline" } },
        { 16, 1, true, { "online" } },
        { 17, 0, true, { "front activated" } },
        { 9, 0, true, { "online" } },
        { 99, 0, false, {} },
    };
    for (const Case& c : cases) {
        Application application;
        FakeApplicationWindows windows;
        application.setWindows(&windows);
        int stopped = 0, refreshed = 0;
        application.hooks().stopAllRefreshes = [&] { ++stopped; };
        application.hooks().refreshAll = [&] { ++refreshed; };
        EXPECT_EQ(application.onCommand(c.code, c.argument), c.handled) << c.code;
        EXPECT_EQ(windows.calls(), c.calls) << c.code;
        EXPECT_EQ(stopped, c.code == 16 && c.argument == 0 ? 1 : 0) << c.code;
        EXPECT_EQ(refreshed, c.code == 9 ? 1 : 0) << c.code;
        if (c.code == 10) {
            EXPECT_TRUE(application.isMinimised());
        }
    }
}
