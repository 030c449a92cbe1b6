/*
 * Tests Application: a daily pass that picks at most one upgrade check from three stored times,
 * the tick that starts that check through a hook, start settings that bound the script-thread
 * count and pull a future day back to now, look changes that reach the windows only on a real
 * change, main-window commands, and the round trip of stored values through ApplicationSettings
 * and the preferences file. The last test starts the whole program lifecycle with a
 * single-instance guard and registry values, then checks that the exit command quits the loop and
 * frees the guard.
 */
#include "app/Application.h"
#include "app/ProgramServices.h"
#include "core/CoreTestSupport.h"
#include "core/Dispatcher.h"
#include "core/JobPool.h"
#include "core/Lifecycle.h"
#include "core/Process.h"
#include "core/Registry.h"
#include "core/SingleInstanceGuard.h"
#include "net/BrowserList.h"
#include "net/HttpClient.h"
#include "net/NetworkSettings.h"
#include "prefs/ApplicationSettings.h"
#include "prefs/Settings.h"

#include "support/FakeApplicationWindows.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/TestCurl.h"
#include "support/TestFiles.h"
#include "support/TestScriptEngine.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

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
    // Read from the rows: a pass runs only when now is more than a day past today (now − day + 1
    // and now − day both give None and change nothing), and a today of 0 gives None but sets all
    // three times to now. A pass that runs sets today to now. The program check is due when its
    // time is more than four days old, the tesk check when more than seven, and the program one
    // wins when both are due, leaving the tesk time alone. For example, lastProgram = now − 4·day
    // is exactly four days, so it is not due and the tesk check runs instead.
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
        // The pass takes the three times by reference and writes them back, so each row works on
        // copies and its after-values can be compared.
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
    // Today 1000 and upgrade times of 1 make both checks due at 1'000'000, so the program hook
    // fires and today becomes 1'000'000. The tick one second later is less than a day on and
    // starts nothing, which is why the tesk hook stays at zero.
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
    // Counts from 1 to 10 are kept, while 0 and 11 fall back to 4. The pool starts with one script
    // thread, so applyStartSettings brings it to the expected count.
    for (Case c : { Case { 1, 1 }, Case { 10, 10 }, Case { 4, 4 }, Case { 0, 4 }, Case { 11, 4 } }) {
        JobPool pool(0);
        pool.addThread(JobKind::Script);
        Application application;
        FakeApplicationWindows windows;
        application.setWindows(&windows);
        application.setScriptThreads(c.scriptThreads);
        application.setToday(5000);
        application.setStartValues(false, 128, true);
        // Today 5000 lies after the now of 4000 given here, so it is pulled back to 4000.
        application.applyStartSettings(&pool, 4000);
        EXPECT_EQ(pool.threadCount(JobKind::Script), c.expectedScriptThreads) << c.scriptThreads;
        EXPECT_EQ(application.today(), 4000u);
        EXPECT_FALSE(application.online());
        EXPECT_EQ(application.alpha(), 128);
        EXPECT_TRUE(application.alwaysOnTop());
        // Only two window calls come, on top before alpha; the false online start value adds none.
        EXPECT_EQ(windows.calls(), (std::vector<std::string> { "on top", "alpha 128" }));
    }
}

TEST(Application, LookChangesReachTheWindowsOnlyWhenTheValueChanges)
{
    Application application;
    FakeApplicationWindows windows;
    application.setWindows(&windows);
    // 255 and false are the values a new Application already holds, so neither call reaches the
    // windows.
    application.setAlpha(255);
    application.setAlwaysOnTop(false);
    EXPECT_TRUE(windows.calls().empty());
    application.setAlpha(200);
    // The repeated 200 is no change and adds no second alpha call.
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
    // Code 16 sets online from its argument and, when going offline, also stops all refreshes.
    // Code 9 goes online and runs refreshAll. An unknown code such as 99 is not handled and
    // touches nothing.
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
        // Besides the window call, the minimise command must leave the state minimised.
        if (c.code == 10) {
            EXPECT_TRUE(application.isMinimised());
        }
    }
}

TEST(Application, TakesTheStoredValuesAndGivesBackItsCurrentOnes)
{
    ApplicationSettings stored;
    stored.online = false;
    stored.alpha = 200;
    stored.alwaysOnTop = true;
    stored.today = 1'690'000'200;
    stored.scriptThreads = 7;
    stored.lastNbUpgrade = 1'690'000'000;
    stored.lastTeskUpgrade = 1'690'000'100;
    Application application;
    application.takeStoredValues(stored);
    // applyStartSettings accepts a null pool here, and the now given lies after the stored today,
    // so today stays as stored.
    application.applyStartSettings(nullptr, 1'700'000'000);
    EXPECT_FALSE(application.online());
    EXPECT_EQ(application.alpha(), 200);
    EXPECT_TRUE(application.alwaysOnTop());
    EXPECT_EQ(application.today(), 1'690'000'200u);
    EXPECT_EQ(application.scriptThreads(), 7);
    EXPECT_EQ(application.lastProgramUpgrade(), 1'690'000'000u);
    EXPECT_EQ(application.lastTeskUpgrade(), 1'690'000'100u);

    application.setAlpha(99);
    application.setOnline(true);
    ApplicationSettings written;
    // Fields the Application does not hold are preset, to show that giveStoredValues writes only
    // its own fields.
    written.originX = -120;
    written.hue = 40;
    application.giveStoredValues(written);
    EXPECT_EQ(written.alpha, 99);
    EXPECT_TRUE(written.online);
    EXPECT_TRUE(written.alwaysOnTop);
    EXPECT_EQ(written.today, 1'690'000'200u);
    EXPECT_EQ(written.scriptThreads, 7);
    EXPECT_EQ(written.lastNbUpgrade, 1'690'000'000u);
    EXPECT_EQ(written.lastTeskUpgrade, 1'690'000'100u);
    EXPECT_EQ(written.originX, -120) << "values the Application does not hold stay as they were";
    EXPECT_EQ(written.hue, 40);
}

TEST(Application, ASaveWritesItsValuesAsTheyAreThen)
{
    Process::resetForTests();
    TemporaryFolder folder;
    writeFile(folder.file("preferences.xml"),
        "<nimbrel><interface><alpha>200</alpha></interface><settings><online>false</online>"
        "<scriptthreads>3</scriptthreads><today>1690000200</today></settings></nimbrel>");
    auto settings = Settings::load(folder.path());
    Application application;
    // applyTo hands the loaded values to the Application, and setApplication links the settings to
    // it. A save then writes the Application's values as they are at that moment, as the 99 and
    // true found below show.
    settings->applyTo(application);
    application.applyStartSettings(nullptr, 1'700'000'000);
    settings->setApplication(&application);
    EXPECT_EQ(application.alpha(), 200);
    EXPECT_EQ(application.scriptThreads(), 3);
    application.setAlpha(99);
    application.setOnline(true);
    ASSERT_TRUE(settings->save());
    std::string written = readFile(folder.file("preferences.xml"));
    EXPECT_NE(written.find("<alpha>99</alpha>"), std::string::npos);
    // The loaded 200 must be replaced, not left beside the new value.
    EXPECT_EQ(written.find("<alpha>200</alpha>"), std::string::npos);
    EXPECT_NE(written.find("<online>true</online>"), std::string::npos);
    EXPECT_NE(written.find("<scriptthreads>3</scriptthreads>"), std::string::npos);
    EXPECT_NE(written.find("<today>1690000200</today>"), std::string::npos);
}

TEST(Application, TheProgramsApplicationJoinsTheLifecycleAndItsExitCommandQuits)
{
    Process::resetForTests();
    TemporaryFolder config, root, runtime;
    ScopedEnvironment configEnvironment { "XDG_CONFIG_HOME", config.path() };
    ::chmod(runtime.path().c_str(), 0700);
    // The registry key gets RootDir and Build values before the lifecycle starts.
    ASSERT_TRUE(registryWrite(nimbrelRegistryKey, "RootDir", root.path()));
    ASSERT_TRUE(registryWrite(nimbrelRegistryKey, "Build", "5659"));
    SingleInstanceGuard guard { "VarnholdNimbrel-apptest", runtime.path() };
    ASSERT_TRUE(guard.acquire());
    Dispatcher dispatcher;
    FakeApplicationWindows windows;
    // The start enters the root folder.
    std::filesystem::path startFolder = std::filesystem::current_path();
    {
        // This block ends the lifecycle and services before the working folder is put back and
        // process state reset.
        Lifecycle lifecycle(&dispatcher, &guard);
        BrowserList browsers { [](std::string_view) { return std::string(); } };
        NetworkSettingsHolder network;
        const HttpClient http(&testCurl(), nullptr, nullptr, &network);
        ProgramServices services { lifecycle, dispatcher, guard, browsers, network, http,
            testScriptEngine() };
        // The lifecycle builds the Application through this factory; the ApplicationSettings step
        // asserts it exists by the time that step runs.
        lifecycle.setApplicationFactory([&services] { return services.makeApplication(); });
        lifecycle.addStartStep(StartStep::ApplicationSettings, [&services] {
            ASSERT_NE(services.application, nullptr);
            services.application->setScriptThreads(3);
        });
        lifecycle.addStartStep(StartStep::ApplicationWindows,
            [&services, &windows] { services.application->setWindows(&windows); });
        ASSERT_EQ(lifecycle.start(), StartOutcome::Normal);
        EXPECT_EQ(lifecycle.application(), services.application);
        // The 3 set in the settings step reaches the lifecycle's pool, and the windows attached in
        // their step get only an online call.
        EXPECT_EQ(lifecycle.jobPool()->threadCount(JobKind::Script), 3);
        EXPECT_EQ(windows.calls(), std::vector<std::string> { "online" });

        // Command 1 starts the quit; the loop then returns 0 and the single-instance guard is no
        // longer held.
        EXPECT_TRUE(services.application->onCommand(1));
        EXPECT_TRUE(lifecycle.isQuitting());
        EXPECT_EQ(runLoopWithReaper(), 0);
        EXPECT_FALSE(guard.isHeld());
    }
    // The start changed the working folder, so it is put back for later tests.
    std::filesystem::current_path(startFolder);
    Process::resetForTests();
}
