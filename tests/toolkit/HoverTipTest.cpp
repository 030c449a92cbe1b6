/*
 * Exercises the hover tip against a headless toolkit whose fake monitor list supplies the pointer
 * position and the screen areas, so all timing is driven by explicit tick() calls. A tip is
 * requested with showTip or showBarTip and is shown only after the delay has passed, or at once
 * within a grace period after the last tip hid. It hides again when the pointer leaves it by more
 * than a fixed distance or when a click lands on it. Size, placement around the point and near
 * monitor bottoms, and painting into a QImage are checked against numbers the tests derive from
 * the same font.
 */
#include "toolkit/HoverTip.h"

#include "gfx/DrawSurface.h"
#include "gfx/Font.h"
#include "support/GuiApplication.h"
#include "support/HeadlessToolkit.h"
#include "toolkit/Canvas.h"
#include "toolkit/MonitorList.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class HoverTipTest : public testing::Test
{
protected:
    // Font measurement and painting in these tests need a GUI application, so an offscreen one is
    // ensured for each test.
    HoverTipTest() { ensureOffscreenGuiApplication(); }

    // Advances the tip's timing by count steps; every delay in these tests is counted in these
    // calls.
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            tip.tick();
    }

    // Shows a tip at the point and waits out the delay, the pointer resting on the point.
    void showVisible(int x = 100, int y = 100, const char* title = "Headline")
    {
        // The pointer is put on the point first, since a tip whose pointer has moved far from it
        // hides on the next tick.
        toolkit.monitors.pointer = { x, y };
        tip.showTip(x, y, title, std::nullopt, 1);
        // The full delay; after it the tip must be shown, otherwise the test stops here.
        ticks(HoverTip::ShowDelayTicks);
        ASSERT_TRUE(tip.isShown());
    }

    // Declaration order matters: monitors reads toolkit.monitors and tip takes both, so both must
    // be built before tip.
    HeadlessToolkit toolkit;
    MonitorList monitors { toolkit.monitors };
    HoverTip tip { toolkit, monitors };
};

TEST_F(HoverTipTest, ARequestedTipOpensOnlyAfterFortyTicks)
{
    toolkit.monitors.pointer = { 100, 100 };
    tip.showTip(100, 100, "Headline", "A longer text", 3);
    // The kind passed to showTip is reported at once, before the tip shows.
    EXPECT_EQ(tip.tipKind(), 3);
    // One tick short of the delay: the tip is active and waiting but not yet shown.
    ticks(39);
    EXPECT_FALSE(tip.isShown());
    EXPECT_TRUE(tip.isActive());
    tip.tick();
    EXPECT_TRUE(tip.isShown());
}

TEST_F(HoverTipTest, ANewTipWithinTheGracePeriodOpensAtOnceAndAfterItWaits)
{
    struct Case
    {
        int ticksHidden;
        bool opensAtOnce;
    };
    // Fewer than 20 hidden ticks count as the grace period: 19 still opens the next tip at once,
    // 20 and more make it wait the whole delay.
    for (Case c : { Case { 0, true }, Case { 19, true }, Case { 20, false }, Case { 60, false } }) {
        SCOPED_TRACE(c.ticksHidden);
        // A fresh tip for each case, so no grace period carries over from the previous case.
        HoverTip fresh(toolkit, monitors);
        toolkit.monitors.pointer = { 100, 100 };
        fresh.showTip(100, 100, "First", std::nullopt, 1);
        for (int i = 0; i < HoverTip::ShowDelayTicks; ++i)
            fresh.tick();
        ASSERT_TRUE(fresh.isShown());
        // A request without a title hides the shown tip, and its hidden ticks start counting from
        // here.
        fresh.showTip(100, 100, std::nullopt, std::nullopt, 0);
        EXPECT_FALSE(fresh.isShown());
        for (int i = 0; i < c.ticksHidden; ++i)
            fresh.tick();
        fresh.showTip(120, 100, "Second", std::nullopt, 1);
        EXPECT_EQ(fresh.isShown(), c.opensAtOnce);
    }
}

TEST_F(HoverTipTest, RestartDelayMakesThePendingTipWaitTheWholeDelayAgain)
{
    showVisible();
    // Each hide right after a show leaves the next request inside the grace period, so "Third"
    // opens at once too.
    tip.showTip(100, 100, "Next", std::nullopt, 1); // within the grace period: at once
    EXPECT_TRUE(tip.isShown());
    tip.hideTip();
    tip.showTip(100, 100, "Third", std::nullopt, 1);
    EXPECT_TRUE(tip.isShown());
    tip.hideTip();
    // After restartDelay the next request waits the whole delay even though the previous tip hid
    // only now.
    tip.restartDelay();
    tip.showTip(100, 100, "Fourth", std::nullopt, 1);
    EXPECT_FALSE(tip.isShown());
    ticks(30);
    // Called while a tip is pending, it throws away the 30 ticks already waited: 39 more leave the
    // tip hidden and the 40th shows it.
    tip.restartDelay();
    ticks(39);
    EXPECT_FALSE(tip.isShown());
    tip.tick();
    EXPECT_TRUE(tip.isShown());
}

TEST_F(HoverTipTest, ThePointerThirtyThreePixelsAwayHidesTheTipAndThirtyTwoDoNot)
{
    struct Case
    {
        const char* side;
        int dx;
        int dy;
    };
    const Case sides[] = { { "left", -1, 0 }, { "right", 1, 0 }, { "above", 0, -1 }, { "below", 0, 1 } };
    for (const Case& side : sides) {
        for (int distance : { 32, 33 }) {
            SCOPED_TRACE(std::string(side.side) + " " + std::to_string(distance));
            // Hide first so the previous case's tip cannot carry into this one; showVisible then
            // waits the full delay again.
            tip.hideTip();
            showVisible();
            Rect area = tip.canvas().bounds();
            // Starts from the tip's centre so only the coordinate set below lies outside the tip.
            Point at { (area.left + area.right) / 2, (area.top + area.bottom) / 2 };
            // The left edge is inclusive, so left - 32 lies 32 pixels away from the tip.
            if (side.dx < 0)
                at.x = area.left - distance;
            // Right is exclusive, so the last column is right - 1 and this point lies distance
            // pixels beyond it; the same holds for bottom below.
            if (side.dx > 0)
                at.x = area.right - 1 + distance;
            if (side.dy < 0)
                at.y = area.top - distance;
            if (side.dy > 0)
                at.y = area.bottom - 1 + distance;
            toolkit.monitors.pointer = at;
            tip.tick();
            // 32 pixels away keeps the tip, 33 hides it, on each of the four sides.
            EXPECT_EQ(tip.isShown(), distance == 32);
            // Hiding by distance also clears the kind to 0.
            EXPECT_EQ(tip.tipKind(), distance == 32 ? 1 : 0);
        }
    }
}

TEST_F(HoverTipTest, AWindowReportOfAnotherPlaceNeitherHidesATipThePointerRestsOnNorKeepsOneItLeft)
{
    // While a tip's window is mapped the window system may report it at its frame's origin or
    // where it stood before; the tip still shows where it placed itself.
    struct Case
    {
        const char* name;
        bool withinGrace;
        Point reportedAt;
    };
    const Case cases[] = {
        { "after the delay, frame origin", false, { 0, 0 } },
        { "after the delay, earlier place", false, { 700, 500 } },
        { "within the grace period, frame origin", true, { 0, 0 } },
        { "within the grace period, earlier place", true, { 700, 500 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HoverTip fresh(toolkit, monitors);
        toolkit.monitors.pointer = { 300, 200 };
        fresh.showTip(300, 200, "First", std::nullopt, 1);
        for (int i = 0; i < HoverTip::ShowDelayTicks; ++i)
            fresh.tick();
        ASSERT_TRUE(fresh.isShown());
        // Within the grace period: moving the pointer far away hides the first tip, and a second
        // one then opens at once without waiting.
        if (c.withinGrace) {
            toolkit.monitors.pointer = { 900, 700 };
            fresh.tick();
            ASSERT_FALSE(fresh.isShown());
            toolkit.monitors.pointer = { 400, 300 };
            fresh.showTip(400, 300, "Second", std::nullopt, 0);
            ASSERT_TRUE(fresh.isShown());
        }
        // Where the tip placed itself; the report below moves canvas().bounds() elsewhere while
        // the tip keeps this rectangle.
        Rect placed = fresh.canvas().bounds();
        // Reports the same size at another origin, as the window system might while the window is
        // mapped.
        fresh.canvas().setBoundsFromWindow(
            { c.reportedAt.x, c.reportedAt.y, c.reportedAt.x + placed.width(), c.reportedAt.y + placed.height() });
        // The pointer still rests near the requested point, so judged by its own placement the tip
        // must stay shown over these ticks.
        for (int i = 0; i < 5; ++i)
            fresh.tick();
        EXPECT_TRUE(fresh.isShown());
        EXPECT_EQ(fresh.tipTitle(), std::string(c.withinGrace ? "Second" : "First"));

        // One pixel past LeaveDistance from the placed tip's last column must hide it, whatever
        // origin was reported.
        toolkit.monitors.pointer = { placed.right - 1 + HoverTip::LeaveDistance + 1, placed.top };
        fresh.tick();
        EXPECT_FALSE(fresh.isShown()) << "the pointer left the placed tip";
    }
}

TEST_F(HoverTipTest, AnyClickOnTheTipHidesItAndAMouseMoveDoesNot)
{
    for (EventCode code : { EventCode::LeftDown, EventCode::LeftUp, EventCode::RightUp }) {
        showVisible();
        // A mouse move over the tip is consumed but leaves it shown.
        EXPECT_TRUE(tip.onEvent(tip.canvas(), EventCode::MouseMove, 0, packPoint(3, 3)));
        EXPECT_TRUE(tip.isShown());
        // Each click code, down or up, left or right, hides the tip and clears both its kind and
        // its title.
        EXPECT_TRUE(tip.onEvent(tip.canvas(), code, 0, packPoint(3, 3)));
        EXPECT_FALSE(tip.isShown());
        EXPECT_EQ(tip.tipKind(), 0);
        EXPECT_EQ(tip.tipTitle(), std::string());
    }
}

TEST_F(HoverTipTest, ATitleWiderThanTheRoomIsMeasuredAtTheRoomOneLineTallerPerRoomOfOverflow)
{
    Font font("Verdana", 8);
    // MeasureWidth less 8 pixels of horizontal padding is the room the text may take; pinning it
    // at 282 keeps the worked numbers below valid.
    const int room = HoverTip::MeasureWidth - 8;
    ASSERT_EQ(room, 282);
    // A title that fits, one wider than the room, and one wider than twice the room.
    for (int overflowLines : { 0, 1, 2 }) {
        std::string title = "Wrapping";
        // Words are added until the title is wider than room times overflowLines; for 0 the loop
        // never runs, since any title is wider than 0.
        while (font.textSize(title).width <= room * overflowLines)
            title += " wrapping";
        SCOPED_TRACE(title);
        tip.showTip(100, 100, title, std::nullopt, 1);
        Size text = font.textSize(title);
        Size measured = tip.measure(HoverTip::MeasureWidth);
        if (overflowLines == 0)
            EXPECT_EQ(measured, text);
        else
            EXPECT_EQ(measured, (Size { room, text.height * (1 + (text.width - 1) / room) }));
        EXPECT_EQ(measured.height / text.height, 1 + overflowLines);
        Rect bounds = tip.canvas().bounds();
        // The window adds 8 pixels to the measured width and 4 to the height.
        EXPECT_EQ(bounds.width(), measured.width + 8);
        EXPECT_EQ(bounds.height(), measured.height + 4);
    }
}

TEST_F(HoverTipTest, ABodyAddsItsWrappedHeightBelowTheRule)
{
    Font font("Verdana", 8);
    tip.showTip(100, 100, "Title", "short body", 1);
    Size title = font.textSize("Title");
    Size body = font.textSize("short body");
    // The wider of title and body sets the width, and their heights add up, with 9 pixels more for
    // the gap where the rule is drawn.
    EXPECT_EQ(tip.measure(HoverTip::MeasureWidth),
        (Size { std::max(title.width, body.width), title.height + body.height + 9 }));

    std::string longBody;
    // Over twice the room, the body must wrap to at least three lines; the check allows more,
    // since breaking between words can add lines.
    while (font.textSize(longBody).width <= 2 * (HoverTip::MeasureWidth - 8))
        longBody += "words and more ";
    tip.showTip(100, 100, "Title", longBody, 1);
    Size measured = tip.measure(HoverTip::MeasureWidth);
    EXPECT_EQ(measured.width, HoverTip::MeasureWidth - 8);
    EXPECT_GE(measured.height, title.height + 3 * font.height() + 9);

    tip.showTip(100, 100, "Title", "first line\nsecond line", 1);
    // An explicit newline gives exactly two body lines.
    EXPECT_EQ(tip.measure(HoverTip::MeasureWidth).height, title.height + 2 * font.height() + 9);
}

TEST_F(HoverTipTest, TheTipOpensBelowRightOfThePointAndAboveItNearTheBottomOfTheScreen)
{
    Size size { 0, 0 };
    tip.showTip(200, 300, "Headline", std::nullopt, 1);
    size = tip.measure(HoverTip::MeasureWidth);
    // Below right of the point: 26 pixels right and 13 down, so the point 200,300 puts the tip's
    // corner at 226,313.
    EXPECT_EQ(tip.canvas().bounds(), Rect::fromSize(226, 313, size.width + 8, size.height + 4));

    const int y = 760;
    tip.showTip(200, y, "Headline", std::nullopt, 1);
    Rect bounds = tip.canvas().bounds();
    // Taking the default screen's bottom as 768, this is the top at which the tip would just touch
    // the bottom.
    int fittedTop = 768 - (size.height + 4);
    // Placed above the point, the gap between the point and the tip's bottom is y + 26 -
    // fittedTop, capped at 30.
    int distance = std::min(y + 26 - fittedTop, 30);
    EXPECT_EQ(bounds, Rect::fromSize(226, y - distance - size.height - 4, size.width + 8, size.height + 4));
    EXPECT_LT(bounds.bottom, y);

    // On a second monitor below the first, the bottom is the second one's.
    toolkit.monitors.setAreas({ Rect { 0, 0, 1024, 768 }, Rect { 0, 768, 1024, 1536 } });
    MonitorList twoMonitors(toolkit.monitors);
    HoverTip lower(toolkit, twoMonitors);
    lower.showTip(200, y, "Headline", std::nullopt, 1);
    // The bottom that counts is the lower monitor's at 1536, so there is room and the tip opens 13
    // pixels below the point as usual.
    EXPECT_EQ(lower.canvas().bounds().top, y + 13);
}

TEST_F(HoverTipTest, ATipTallerThanTheScreenIsCutAndNeverCoversThePoint)
{
    std::string title;
    // 4000 words make the tip far taller than the 768-pixel screen, so it must be cut.
    for (int i = 0; i < 4000; ++i)
        title += "word ";
    struct Case
    {
        int y;
        bool below;
    };
    // Points at 60 and 380 have more room below them, 400 and 740 more above them; the tip takes
    // the larger side and is cut to fit it.
    for (Case c : { Case { 60, true }, Case { 380, true }, Case { 400, false }, Case { 740, false } }) {
        SCOPED_TRACE(c.y);
        tip.showTip(200, c.y, title, std::nullopt, 3);
        Rect bounds = tip.canvas().bounds();
        EXPECT_GE(bounds.top, 0);
        EXPECT_LE(bounds.bottom, 768);
        EXPECT_FALSE(bounds.top <= c.y && c.y < bounds.bottom) << "the tip covers the point";
        EXPECT_EQ(bounds.top > c.y, c.below);
        EXPECT_GE(bounds.height(), 340) << "the larger side of the point is used";
    }
}

TEST_F(HoverTipTest, ABarTitleRequestedTwiceIsShownOnce)
{
    toolkit.monitors.pointer = { 100, 100 };
    tip.showBarTip(100, 100, "Refresh all Tesks");
    Rect first = tip.canvas().bounds();
    ticks(30);
    // The same title at another point counts as a repeat: the tip neither moves nor restarts its
    // delay, so 30 + 10 ticks reach the 40 needed.
    tip.showBarTip(400, 200, "Refresh all Tesks");
    EXPECT_EQ(tip.canvas().bounds(), first);
    ticks(10);
    EXPECT_TRUE(tip.isShown()); // the delay was not restarted

    // A different title replaces the tip, which is measured and placed anew.
    tip.showBarTip(110, 100, "Minimize");
    EXPECT_EQ(tip.tipTitle(), std::string("Minimize"));
    EXPECT_NE(tip.canvas().bounds(), first);
}

TEST_F(HoverTipTest, PaintsAPaleBoxInABlackBorderWithTheRuleBetweenTitleAndBody)
{
    tip.showTip(100, 100, "Title", "Body text", 1);
    Size size = tip.measure(HoverTip::MeasureWidth);
    const int width = size.width + 8;
    const int height = size.height + 4;
    // The image has exactly the tip's outer size, so its corner pixels belong to the border.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawSurface surface(painter);
        tip.paint(surface, 0, 0, width, height);
    }
    Font font("Verdana", 8);
    // The rule's row lies 6 pixels under the height of the title text.
    const int ruleY = font.textSize("Title").height + 6;
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(width - 1, height - 1), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(width - 2, 1), qRgb(205, 212, 255));
    EXPECT_EQ(image.pixel(width / 2, ruleY), qRgb(141, 150, 208));
    // At x = 3 the row is still the background colour, so the rule leaves the side padding free.
    EXPECT_EQ(image.pixel(3, ruleY), qRgb(205, 212, 255)); // the rule keeps the margins
    bool titleDrawn = false;
    // A pixel darker than grey 100 between the border and the rule shows that the title text was
    // drawn.
    for (int y = 2; y < ruleY - 2 && !titleDrawn; ++y)
        for (int x = 4; x < width - 4 && !titleDrawn; ++x)
            titleDrawn = qGray(image.pixel(x, y)) < 100;
    EXPECT_TRUE(titleDrawn);

    // hideTip clears the title, so paint draws nothing, not even the border.
    tip.hideTip();
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawSurface surface(painter);
        tip.paint(surface, 0, 0, width, height);
    }
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)); // nothing without a title
}

}
