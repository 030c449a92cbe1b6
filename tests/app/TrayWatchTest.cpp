/*
 * Tests TrayWatch, which posts a look at the tray to the interface thread from its ticks and, when
 * the look runs, reacts to the tray appearing or vanishing. The fixture's TrayIcon is set not
 * busy. The tray's presence lives in the toolkit's TrayHost, and the tests switch it between
 * building the watch and calling look directly, to check when the icon is shown again and when the
 * program is restored.
 */
#include "app/TrayWatch.h"

#include "TrayHostToolkit.h"
#include "presentation/ApplicationMenu.h"
#include "presentation/FakeActions.h"
#include "presentation/TrayIcon.h"

#include <gtest/gtest.h>

namespace {

class TrayWatchTest : public testing::Test
{
protected:
    TrayWatchTest() { tray.setBusy(false); }

    TrayHostToolkit toolkit;
    FakeActions actions;
    ApplicationMenu menu { toolkit, actions, "http://127.0.0.1:9/support/" };
    TrayIcon tray { toolkit, actions, menu };
};

TEST_F(TrayWatchTest, LooksEveryTwoSecondsWithAtMostOneLookWaiting)
{
    TrayWatch watch(toolkit, tray, actions);
    uint32_t clock = 5000;
    // Ticks 25 ms apart within the first interval from 5000 post nothing.
    for (; clock < 5000 + TrayWatch::IntervalMs; clock += 25)
        watch.tick(0, clock);
    EXPECT_TRUE(toolkit.posted.empty());
    watch.tick(0, clock);
    EXPECT_EQ(toolkit.posted.size(), 1u);
    // The interface thread is busy elsewhere: the next interval adds no second look.
    watch.tick(0, clock + TrayWatch::IntervalMs);
    EXPECT_EQ(toolkit.posted.size(), 1u);
    toolkit.drain();
    // Once the waiting look has run, the next interval posts one again.
    watch.tick(0, clock + 2 * TrayWatch::IntervalMs);
    EXPECT_EQ(toolkit.posted.size(), 1u);
}

TEST_F(TrayWatchTest, ATrayThatAppearsLaterShowsTheIcon)
{
    toolkit.tray.present = false;
    TrayWatch watch(toolkit, tray, actions);
    size_t shownBefore = toolkit.tray.iconsShown.size();
    toolkit.tray.present = true;
    watch.look();
    ASSERT_EQ(toolkit.tray.iconsShown.size(), shownBefore + 1);
    // The tray that appeared gets icon 0.
    EXPECT_EQ(toolkit.tray.iconsShown.back(), 0);
}

TEST_F(TrayWatchTest, TheProgramComesBackOnlyWhenTheTrayItHidInGoesAway)
{
    struct Case
    {
        bool trayBefore;
        bool trayNow;
        bool minimised;
        bool restored;
    };
    // Only a tray that was there when the watch was built, is gone at the look, with the program
    // minimised, leads to one restore, which clears minimised. Every other row leaves the actions
    // untouched.
    for (Case c : { Case { true, false, true, true }, Case { true, false, false, false },
             Case { false, false, true, false }, Case { true, true, true, false },
             Case { false, true, true, false } }) {
        SCOPED_TRACE(testing::Message()
            << "tray before " << c.trayBefore << ", now " << c.trayNow << ", minimised " << c.minimised);
        toolkit.tray.present = c.trayBefore;
        TrayWatch watch(toolkit, tray, actions);
        actions.minimised = c.minimised;
        actions.calls.clear();
        toolkit.tray.present = c.trayNow;
        watch.look();
        EXPECT_EQ(actions.minimised, c.minimised && !c.restored);
        EXPECT_EQ(
            actions.calls, c.restored ? std::vector<std::string> { "restore" } : std::vector<std::string> {});
    }
}

TEST_F(TrayWatchTest, NothingHappensOnceTheIconWasRemoved)
{
    toolkit.tray.present = true;
    TrayWatch watch(toolkit, tray, actions);
    tray.remove();
    actions.minimised = true;
    toolkit.tray.present = false;
    size_t shownBefore = toolkit.tray.iconsShown.size();
    // After remove, neither the tray vanishing nor its return makes a call or shows an icon.
    watch.look();
    toolkit.tray.present = true;
    watch.look();
    EXPECT_TRUE(actions.calls.empty());
    EXPECT_EQ(toolkit.tray.iconsShown.size(), shownBefore);
}

}
