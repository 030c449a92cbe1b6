/*
 * Tests TrayIcon: the busy state that shows a grey frame and ignores input, the sparkle animation
 * and its use by AlertPulse, and the tooltip text. It also covers left clicks with a half-second
 * repeat guard, the right-click menu, app activation and removal. Events go straight to onEvent on
 * the icon's own frame. FakeActions records each action as a string, so the tests compare call
 * lists. The fixture drives time through a clock lambda that reads its now field.
 */
#include "presentation/TrayIcon.h"

#include "FakeActions.h"
#include "docs/TeskCollection.h"
#include "presentation/AlertGlow.h"
#include "presentation/AlertPulse.h"
#include "presentation/ApplicationMenu.h"
#include "support/HeadlessToolkit.h"
#include "toolkit/AppFrame.h"

#include <gtest/gtest.h>

namespace {

class TrayIconTest : public testing::Test
{
protected:
    // A new icon starts busy, as the first test shows, and a busy icon ignores input, so the
    // fixture clears busy before each fixture test.
    TrayIconTest() { tray.setBusy(false); }

    // A click is a left press and release at the same point. now is set first because the icon
    // reads the time through the clock lambda given below.
    void click(int64_t at)
    {
        now = at;
        tray.onEvent(tray.frame(), EventCode::LeftDown, packPoint(5, 5), 0);
        tray.onEvent(tray.frame(), EventCode::LeftUp, packPoint(5, 5), 0);
    }

    HeadlessToolkit toolkit;
    FakeActions actions;
    ApplicationMenu menu { toolkit, actions, "http://127.0.0.1:9/support/" };
    int64_t now { 1'000'000 };
    // The lambda captures this, so changing now later changes the time the icon sees without
    // rebuilding it.
    TrayIcon tray { toolkit, actions, menu, [this] { return now; } };
};

TEST(TrayIconStart, IsBusyAndGreyUntilTheFirstScanEnds)
{
    HeadlessToolkit toolkit;
    FakeActions actions;
    ApplicationMenu menu(toolkit, actions);
    TrayIcon tray(toolkit, actions, menu);
    EXPECT_TRUE(tray.isBusy());
    EXPECT_EQ(tray.shownFrame(), TrayIcon::BusyFrame);
    // While busy, animate stays on the busy frame.
    tray.animate();
    EXPECT_EQ(tray.shownFrame(), TrayIcon::BusyFrame);
    tray.setBusy(false);
    EXPECT_EQ(tray.shownFrame(), 0);
    tray.setBusy(true);
    EXPECT_EQ(tray.shownFrame(), TrayIcon::BusyFrame);
}

TEST_F(TrayIconTest, AnimationRunsThroughTheNineSparklesAndBackToTheEmblem)
{
    std::vector<int> frames;
    for (int i = 0; i < 12; ++i) {
        tray.animate();
        frames.push_back(tray.shownFrame());
    }
    EXPECT_EQ(frames, (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2 }));
    // resetAnimation goes back to the emblem, frame 0, so the next step starts again at sparkle 1.
    tray.resetAnimation();
    EXPECT_EQ(tray.shownFrame(), 0);
    tray.animate();
    EXPECT_EQ(tray.shownFrame(), 1);
}

TEST_F(TrayIconTest, TheAlertPulseSparklesOnEveryEvenLevelAndEndsOnTheEmblem)
{
    struct Glow final : AlertGlow
    {
        void setAlertLevel(int level) override { levels.push_back(level); }
        std::vector<int> levels;
    } glow;
    AlertPulse pulse(glow, &tray);
    std::vector<int> frames;
    for (int i = 0; i < 64; ++i) {
        pulse.tick(true);
        // Only changes of frame are recorded, so the list gives the order of frames, not how many
        // ticks each lasted.
        if (frames.empty() || frames.back() != tray.shownFrame())
            frames.push_back(tray.shownFrame());
    }
    ASSERT_FALSE(glow.levels.empty());
    EXPECT_EQ(frames, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1 }));
    pulse.tick(false);
    EXPECT_EQ(tray.shownFrame(), 0);
}

TEST_F(TrayIconTest, TheTooltipCountsTheAlertingTesks)
{
    struct Case
    {
        int alerting;
        const char* tip;
    };
    for (Case c : { Case { 0, "Varnhold Nimbrel - No Alerts" }, Case { 1, "Varnhold Nimbrel - 1 Alert Active" },
             Case { 2, "Varnhold Nimbrel - 2 Alerts Active" } }) {
        // The text comes from TeskCollection::alertTooltip, with "Alert" singular only for a count
        // of one and "No Alerts" for zero.
        tray.setTip(TeskCollection::alertTooltip(c.alerting));
        EXPECT_EQ(tray.tip(), c.tip);
    }
}

TEST_F(TrayIconTest, ClicksCountOnlyMoreThanHalfASecondApart)
{
    struct Case
    {
        int64_t apart;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        { 400, { "minimise animated" } },
        { 500, { "minimise animated" } },
        { 501, { "minimise animated", "restore animated", "front activated" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apart);
        actions.calls.clear();
        actions.minimised = false;
        // The first click comes 10,000 after the previous case's last click, so it is never taken
        // as a repeat; the second follows it by c.apart. A gap of exactly 500 is still dropped,
        // and 501 is the smallest gap listed that acts.
        click(now + 10'000);
        click(now + c.apart);
        EXPECT_EQ(actions.calls, c.calls);
    }
}

TEST_F(TrayIconTest, AClickRestoresMinimisesOrOnlyRaises)
{
    struct Case
    {
        const char* state;
        bool minimised;
        bool fullyVisible;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        { "minimised", true, false, { "restore animated", "front activated" } },
        { "unobscured", false, true, { "minimise animated" } },
        { "partly covered", false, false, { "front activated" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        actions.calls.clear();
        actions.minimised = c.minimised;
        actions.fullyVisible = c.fullyVisible;
        click(now + 1000);
        EXPECT_EQ(actions.calls, c.calls);
    }
}

TEST_F(TrayIconTest, ARightClickOpensTheApplicationMenuAtThePointer)
{
    bool openWhileShown = false;
    // The hook runs while the menu is shown, so it catches isMenuOpen at that moment. menuAnswer
    // makes the fake menu return the refresh command, which the icon passes on as "refresh all".
    toolkit.duringMenu = [&] { openWhileShown = tray.isMenuOpen(); };
    toolkit.menuAnswer = int(MenuCommand::RefreshTesks);
    tray.onEvent(tray.frame(), EventCode::RightUp, packPoint(700, 10), 0);
    ASSERT_EQ(toolkit.menus.size(), 1u);
    EXPECT_EQ(toolkit.menus[0].at, (Point { 700, 10 }));
    EXPECT_TRUE(openWhileShown);
    EXPECT_FALSE(tray.isMenuOpen());
    EXPECT_EQ(actions.calls, (std::vector<std::string> { "refresh all" }));
}

TEST_F(TrayIconTest, WhileBusyNothingReacts)
{
    tray.setBusy(true);
    tray.onEvent(tray.frame(), EventCode::RightUp, packPoint(700, 10), 0);
    // A right click, a left click and an activation all arrive while busy, and none may open a
    // menu or call an action.
    click(now + 1000);
    tray.onEvent(tray.frame(), EventCode::AppActivate, 1, 0);
    EXPECT_TRUE(toolkit.menus.empty());
    EXPECT_TRUE(actions.calls.empty());
}

TEST_F(TrayIconTest, ActivationBringsTheArrangementToTheFrontUnlessSomethingHoldsTheInput)
{
    struct Case
    {
        const char* state;
        long activated;
        bool dialog;
        bool duringMenu;
        size_t fronts;
    };
    const Case cases[] = {
        { "activated", 1, false, false, 1 },
        { "deactivated", 0, false, false, 0 },
        { "a dialog holds the input", 1, true, false, 0 },
        { "the menu is open", 1, false, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        actions.calls.clear();
        actions.dialog = c.dialog;
        if (c.duringMenu) {
            // Here the activation arrives from inside the menu hook, while the menu is open. The
            // hook is cleared right after, so later cases open no menu.
            toolkit.duringMenu = [&] { tray.onEvent(tray.frame(), EventCode::AppActivate, c.activated, 0); };
            tray.onEvent(tray.frame(), EventCode::RightUp, 0, 0);
            toolkit.duringMenu = nullptr;
        } else {
            tray.onEvent(tray.frame(), EventCode::AppActivate, c.activated, 0);
        }
        // std::count matches whole strings, so a "front activated" entry would not count; only
        // plain "front" calls do.
        EXPECT_EQ(std::count(actions.calls.begin(), actions.calls.end(), "front"), long(c.fronts));
    }
}

TEST_F(TrayIconTest, AfterRemovalNothingShowsAgain)
{
    tray.remove();
    EXPECT_FALSE(tray.isPresent());
    // -1 stands for no icon shown. The calls that follow must not bring it back.
    EXPECT_EQ(tray.shownFrame(), -1);
    tray.animate();
    tray.setBusy(false);
    tray.setTip("Varnhold Nimbrel - 1 Alert Active");
    EXPECT_EQ(tray.shownFrame(), -1);
    EXPECT_FALSE(tray.checkTray());
}

}
