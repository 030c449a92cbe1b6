/*
 * Tests DesktopHoverTips on the windowless TrayHostToolkit, where each tick posts at most one pass
 * and draining runs it. The fixture puts the pointer on the point the tests give showTip. The
 * tip's delay, its hiding when the pointer leaves, the grace period after which passes stop, and
 * the handling of a repeated or empty request can then all be counted in ticks.
 */
#include "app/DesktopHoverTips.h"

#include "TrayHostToolkit.h"
#include "toolkit/HoverTip.h"
#include "toolkit/MonitorList.h"

#include <gtest/gtest.h>

namespace {

class DesktopHoverTipsTest : public testing::Test
{
protected:
    // The toolkit's cursor position reads this pointer.
    DesktopHoverTipsTest() { toolkit.monitors.pointer = { 200, 200 }; }

    // One tick of the ticker and the pass it posted, if any; whether a pass ran.
    bool tickOnce()
    {
        tips.tick(0, 0);
        return toolkit.drain() > 0;
    }

    TrayHostToolkit toolkit;
    MonitorList monitors { toolkit.monitorSource() };
    DesktopHoverTips tips { toolkit, monitors };
};

TEST_F(DesktopHoverTipsTest, TickerPassesOpenATipAfterItsDelayAndStopOnceItHasGone)
{
    EXPECT_FALSE(tickOnce()) << "no pass while no tip is asked for";
    tips.showTip(
        { 200, 200 }, "Gale warning for the north coast", "Winds of force 8 by evening", TipKind::Item);
    EXPECT_EQ(tips.tipKind(), static_cast<int>(TipKind::Item))
        << "the asked-for kind counts while the tip waits";
    tips.tick(0, 0);
    tips.tick(0, 0);
    // Two ticks without a drain leave one posted pass, not two.
    EXPECT_EQ(toolkit.posted.size(), 1u) << "one pass waits at a time";
    toolkit.drain();
    // The pass drained above was the first; these bring the total to ShowDelayTicks − 1, one short
    // of showing the tip.
    for (int tick = 1; tick < HoverTip::ShowDelayTicks - 1; ++tick)
        ASSERT_TRUE(tickOnce());
    EXPECT_FALSE(tips.tip().isShown());
    ASSERT_TRUE(tickOnce());
    EXPECT_TRUE(tips.tip().isShown());
    EXPECT_EQ(tips.tip().tipBody(), "Winds of force 8 by evening");

    toolkit.monitors.pointer = { 900, 700 };
    // With the pointer moved away, this pass hides the tip and sets its kind back to −1.
    ASSERT_TRUE(tickOnce());
    EXPECT_FALSE(tips.tip().isShown());
    EXPECT_EQ(tips.tipKind(), -1);
    int passes = 0;
    // The cap of 100 ends the loop even if the passes never stopped.
    while (tickOnce() && passes < 100)
        ++passes;
    EXPECT_LE(passes, HoverTip::GraceTicks) << "the passes end with the grace period";
    EXPECT_FALSE(tickOnce());
}

TEST_F(DesktopHoverTipsTest, ABarTipAskedForAgainKeepsItsDelayAndAnEmptyTitleClearsTheTip)
{
    tips.showTip({ 200, 200 }, "Refresh Tesks", {}, TipKind::Bar);
    for (int tick = 0; tick < HoverTip::ShowDelayTicks / 2; ++tick)
        tickOnce();
    EXPECT_TRUE(tips.showsTitle("Refresh Tesks"));
    EXPECT_FALSE(tips.showsTitle("Minimize"));
    // The two loops make ShowDelayTicks passes in all. The tip shows only because this second
    // request, with the same title a pixel away, did not restart the count.
    tips.showTip({ 201, 200 }, "Refresh Tesks", {}, TipKind::Bar);
    for (int tick = HoverTip::ShowDelayTicks / 2; tick < HoverTip::ShowDelayTicks; ++tick)
        tickOnce();
    EXPECT_TRUE(tips.tip().isShown());
    EXPECT_EQ(tips.tipKind(), static_cast<int>(TipKind::Bar));

    tips.showTip({ 200, 200 }, {}, {}, TipKind::Icon);
    EXPECT_FALSE(tips.tip().isShown());
    EXPECT_EQ(tips.tipKind(), -1);
    EXPECT_FALSE(tips.showsTitle(""));
}

}
