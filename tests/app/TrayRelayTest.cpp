/*
 * Tests TrayRelay, which gathers tray and glow calls made from any thread into one pass that it
 * posts to the interface thread through the toolkit. Until the test drains the queue, the TrayIcon
 * and the RecordedGlow see nothing. In the pass, the last tooltip and glow level win while
 * animation steps keep their order. The tests also count the passes a reset to the first frame
 * costs, and check that holdBusy keeps the tray busy against later scans.
 */
#include "app/TrayRelay.h"

#include "TrayHostToolkit.h"
#include "presentation/AlertGlow.h"
#include "presentation/ApplicationMenu.h"
#include "presentation/FakeActions.h"
#include "presentation/TrayIcon.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class RecordedGlow final : public AlertGlow
{
public:
    // Every level the relay delivers is kept in order, to show which levels a pass handed on.
    void setAlertLevel(int level) override { levels.push_back(level); }
    std::vector<int> levels;
};

class TrayRelayTest : public testing::Test
{
protected:
    TrayHostToolkit toolkit;
    FakeActions actions;
    ApplicationMenu menu { toolkit, actions, "http://127.0.0.1:9/support/" };
    TrayIcon tray { toolkit, actions, menu };
    RecordedGlow glow;
    TrayRelay relay { toolkit, tray, glow };
};

TEST_F(TrayRelayTest, CallsFromAnotherThreadReachTheTrayInOnePassOnTheInterfaceThread)
{
    std::thread ticker([&] {
        relay.setBusy(false);
        relay.setTooltip("Varnhold Nimbrel - 2 Alerts Active");
        relay.setTooltip("Varnhold Nimbrel - 1 Alert Active");
        relay.advanceAnimation();
        relay.setGlowLevel(1);
        relay.advanceAnimation();
        relay.setGlowLevel(2);
    });
    ticker.join();
    // Seven calls from the other thread posted a single pass.
    EXPECT_EQ(toolkit.posted.size(), 1u);
    EXPECT_TRUE(tray.isBusy()) << "nothing reaches the tray before the pass runs";
    EXPECT_TRUE(glow.levels.empty());

    EXPECT_EQ(toolkit.drain(), 1);
    EXPECT_FALSE(tray.isBusy());
    // Both advances apply in the one pass, giving frame 2.
    EXPECT_EQ(tray.shownFrame(), 2);
    EXPECT_EQ(tray.tip(), "Varnhold Nimbrel - 1 Alert Active");
    // Only the last glow level of the pass reaches the glow.
    EXPECT_EQ(glow.levels, (std::vector<int> { 2 }));

    relay.setGlowLevel(3);
    EXPECT_EQ(toolkit.drain(), 1) << "a later call gets a pass of its own";
    EXPECT_EQ(glow.levels, (std::vector<int> { 2, 3 }));
}

TEST_F(TrayRelayTest, TheFirstFrameCostsAPassOnlyWhileASparkleShows)
{
    relay.setBusy(false);
    toolkit.drain();
    // Resets while the tray already shows frame 0 post nothing.
    for (int tick = 0; tick < 100; ++tick)
        relay.resetAnimation();
    EXPECT_TRUE(toolkit.posted.empty());

    relay.advanceAnimation();
    toolkit.drain();
    ASSERT_EQ(tray.shownFrame(), 1);
    relay.resetAnimation();
    relay.resetAnimation();
    EXPECT_EQ(toolkit.drain(), 1);
    EXPECT_EQ(tray.shownFrame(), 0);
    relay.resetAnimation();
    EXPECT_TRUE(toolkit.posted.empty());
}

TEST_F(TrayRelayTest, AnimationStepsKeepTheirOrderWithinOnePass)
{
    struct Case
    {
        const char* calls; // a: next frame, r: first frame
        int frame;
    };
    // Each a moves one frame on and each r goes back to frame 0, applied in call order: aar ends
    // at 0, ara at 1, araa at 2, aaa at 3.
    for (Case c : { Case { "aar", 0 }, Case { "ara", 1 }, Case { "araa", 2 }, Case { "aaa", 3 } }) {
        SCOPED_TRACE(c.calls);
        TrayHostToolkit toolkit;
        TrayIcon tray(toolkit, actions, menu);
        tray.setBusy(false);
        TrayRelay relay(toolkit, tray, glow);
        for (const char* call = c.calls; *call; ++call) {
            if (*call == 'a')
                relay.advanceAnimation();
            else
                relay.resetAnimation();
        }
        EXPECT_EQ(toolkit.drain(), 1);
        EXPECT_EQ(tray.shownFrame(), c.frame);
    }
}

TEST_F(TrayRelayTest, OnceHeldBusyAFolderScanEndingLaterLeavesTheTrayBusy)
{
    relay.setBusy(false);
    toolkit.drain();
    relay.setBusy(true);
    relay.setBusy(false); // a scan that ends while the quit begins
    // holdBusy marks the tray busy at once, before any drain. Neither the setBusy(false) queued
    // before it nor the one made after it clears that.
    relay.holdBusy();
    EXPECT_TRUE(tray.isBusy());
    toolkit.drain();
    EXPECT_TRUE(tray.isBusy());
    relay.setBusy(false);
    toolkit.drain();
    EXPECT_TRUE(tray.isBusy());
    EXPECT_EQ(tray.shownFrame(), TrayIcon::BusyFrame);
}

}
