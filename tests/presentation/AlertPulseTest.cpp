/*
 * Drives AlertPulse one tick at a time against a recorder that receives both the glow and the tray
 * calls, and checks at which tick each call arrives. The test loop sets the recorder's public tick
 * counter before every pulse.tick, so each recorded call carries the tick that caused it. After a
 * twenty-tick wait the level climbs from 0 to 14 and back, one step every second tick. The tray
 * frame moves on at even levels and goes back to its first frame once alerting stops.
 */
#include "presentation/AlertPulse.h"

#include "presentation/AlertGlow.h"
#include "presentation/TrayAnimation.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Records at which tick each call came.
class Recorder final : public AlertGlow, public TrayAnimation
{
public:
    // Only the test sets this, before each pulse.tick; the recorder never changes it itself.
    int tick { 0 };
    std::vector<std::pair<int, int>> levels; // (tick, level)
    std::vector<int> nextFrames;
    std::vector<int> firstFrames;

    void setAlertLevel(int level) override { levels.emplace_back(tick, level); }
    void showNextFrame() override { nextFrames.push_back(tick); }
    void showFirstFrame() override { firstFrames.push_back(tick); }
};

} // namespace

TEST(AlertPulse, WaitsTwentyTicksThenStepsEverySecondTickUpToFourteenAndBack)
{
    Recorder recorder;
    // The glow is taken by reference and the tray by pointer; the trayless case below passes no
    // tray at all.
    AlertPulse pulse(recorder, &recorder);
    for (recorder.tick = 1; recorder.tick <= 60; ++recorder.tick)
        pulse.tick(true);

    const std::vector<std::pair<int, int>> expected { { 20, 1 }, { 22, 2 }, { 24, 3 }, { 26, 4 }, { 28, 5 },
        { 30, 6 }, { 32, 7 }, { 34, 8 }, { 36, 9 }, { 38, 10 }, { 40, 11 }, { 42, 12 }, { 44, 13 },
        { 46, 14 }, { 48, 13 }, { 50, 12 }, { 52, 11 }, { 54, 10 }, { 56, 9 }, { 58, 8 }, { 60, 7 } };
    EXPECT_EQ(recorder.levels, expected);
    // The tray moves on at every even level.
    EXPECT_EQ(recorder.nextFrames, (std::vector<int> { 22, 26, 30, 34, 38, 42, 46, 50, 54, 58 }));
    EXPECT_TRUE(recorder.firstFrames.empty());
    EXPECT_EQ(pulse.level(), 7);
}

TEST(AlertPulse, TurnsAtTheBottomAndStaysPutWhileNothingAlerts)
{
    Recorder recorder;
    AlertPulse pulse(recorder, &recorder);
    // 20 ticks to the first step, then 27 more steps of two ticks: down at 0 again.
    for (int i = 0; i < 20 + 27 * 2; ++i)
        pulse.tick(true);
    // Level 1 comes at tick 20, thirteen steps reach 14 at tick 46, and fourteen more reach 0 at
    // tick 74.
    EXPECT_EQ(pulse.level(), 0);
    pulse.tick(true);
    pulse.tick(true);
    // At 0 the pulse turns instead of stopping, so two ticks later it reads 1.
    EXPECT_EQ(pulse.level(), 1);

    recorder.levels.clear();
    recorder.tick = 1;
    pulse.tick(false);
    recorder.tick = 2;
    pulse.tick(false);
    // With alerting off the level stays at 1 and no glow level is sent. The tray returns to its
    // first frame on the first quiet tick only, so only tick 1 is recorded.
    EXPECT_EQ(pulse.level(), 1);
    EXPECT_TRUE(recorder.levels.empty());
    EXPECT_EQ(recorder.firstFrames, std::vector<int> { 1 });

    // Without a tray the glow still pulses.
    AlertPulse trayless(recorder);
    for (int i = 0; i < 22; ++i)
        trayless.tick(true);
    // As with a tray, tick 20 gives level 1 and tick 22 gives level 2.
    EXPECT_EQ(trayless.level(), 2);
}
