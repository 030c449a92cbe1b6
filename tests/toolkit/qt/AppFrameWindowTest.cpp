/*
 * Runs the application frame against a real window session: where the tray icon is placed and the
 * clicks it reports, the outline animation toward the icon, the notice that the program has become
 * active, and the icons set on the owner window and on other windows. A listener records each
 * event code together with the point unpacked from its first parameter. processUntil and
 * processFor pump events while the window system catches up.
 */
#include "toolkit/AppFrame.h"

#include "toolkit/Canvas.h"
#include "toolkit/EventListener.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include "WindowTest.h"

namespace {

// Records every event it receives and consumes it by returning true.
struct TrayRecorder final : EventListener
{
    bool onEvent(Component&, EventCode code, long param1, long) override
    {
        events.push_back({ code, unpackPoint(param1) });
        return true;
    }
    std::vector<std::pair<EventCode, Point>> events;
};

}

TEST(AppFrameTray, TheIconSitsInTheTrayAndReportsClicksAtTheCursor)
{
    AppFrame frame(WindowTest::toolkit());
    TrayRecorder recorder;
    frame.setListener(&recorder);
    // The tray may show up late, so it is polled; without a tray the rest of the test cannot run.
    ASSERT_TRUE(processUntil([&] { return frame.isTrayAvailable(); })) << "the tray host is not seen";
    EXPECT_FALSE(frame.trayIconGeometry()); // no icon yet

    frame.setTrayIcon(0, "Nimbrel");
    // The tray host places the icon and grows around it: wait until it stands still on screen.
    std::optional<Rect> icon;
    // The icon counts as settled when two reads taken across a processing pause agree, and the
    // rectangle is non-empty and lies between 0 and 1280 across and below 0 down.
    ASSERT_TRUE(processUntil([&] {
        std::optional<Rect> before = frame.trayIconGeometry();
        processFor(150);
        icon = frame.trayIconGeometry();
        return icon && before == icon && !icon->isEmpty() && icon->left >= 0 && icon->top >= 0
            && icon->right <= 1280;
    }));
    Point centre { (icon->left + icon->right) / 2, (icon->top + icon->bottom) / 2 };
    WindowSession& session = WindowTest::session();
    ASSERT_TRUE(session.movePointer(centre.x, centre.y));
    // Button 1 is the left button; its click must report a down and then an up, with the down at
    // the cursor, which is the icon's centre.
    ASSERT_TRUE(session.click(1));
    ASSERT_TRUE(processUntil([&] { return recorder.events.size() >= 2; }, 5000))
        << "icon at " << icon->left << "," << icon->top << " " << icon->width() << "x" << icon->height()
        << "; " << session.run({ "xdotool", "getmouselocation" }).value_or("?");
    EXPECT_EQ(recorder.events[0].first, EventCode::LeftDown);
    EXPECT_EQ(recorder.events[1].first, EventCode::LeftUp);
    EXPECT_EQ(recorder.events[0].second, centre);

    // Button 3 is the right button; the next event recorded after the left pair must be RightUp.
    ASSERT_TRUE(session.click(3));
    ASSERT_TRUE(processUntil([&] { return recorder.events.size() >= 3; }));
    EXPECT_EQ(recorder.events[2].first, EventCode::RightUp);

    // Changing the icon and then removing it leaves no geometry to report.
    frame.setTrayIcon(11, "Nimbrel: 3 alerts"); // another frame of the tray animation
    frame.removeTrayIcon();
    EXPECT_FALSE(frame.trayIconGeometry());
    frame.setListener(nullptr);
}

TEST(AppFrameAnimation, AnOutlineMovesToTheTrayIconAndGoesOnlyWhenItsPlaceIsKnown)
{
    // Counts visible top-level widgets flagged as tool tips; this is how the outline is found.
    auto outlines = [] {
        int n = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            n += widget->isVisible() && widget->windowFlags().testFlag(Qt::ToolTip);
        return n;
    };
    AppFrame frame(WindowTest::toolkit());
    frame.animate(FrameAnimation::Hide, { 100, 100, 300, 130 });
    processFor(100);
    EXPECT_EQ(outlines(), 0); // no tray icon: nowhere to go, no animation

    frame.setTrayIcon(3, "Nimbrel");
    ASSERT_TRUE(processUntil([&] { return frame.trayIconGeometry().has_value(); }));
    frame.animate(FrameAnimation::Hide, { 100, 100, 300, 130 });
    // Once the icon's place is known, animate shows one outline at once, and the outline then goes
    // away by itself, in either direction.
    EXPECT_EQ(outlines(), 1);
    EXPECT_TRUE(processUntil([&] { return outlines() == 0; }, 3000)); // a quarter of a second
    frame.animate(FrameAnimation::Show, { 100, 100, 300, 130 });
    EXPECT_EQ(outlines(), 1);
    EXPECT_TRUE(processUntil([&] { return outlines() == 0; }, 3000));
}

TEST(AppFrameActivation, TellsWhenTheProgramGetsTheInput)
{
    AppFrame frame(WindowTest::toolkit());
    TrayRecorder recorder;
    frame.setListener(&recorder);
    // Activation is an AppActivate event whose unpacked x is 1.
    auto activated = [&] {
        for (const auto& [code, param] : recorder.events)
            if (code == EventCode::AppActivate && param.x == 1)
                return true;
        return false;
    };
    processFor(100);
    EXPECT_FALSE(activated());

    Canvas canvas(WindowTest::toolkit());
    canvas.setBounds(nullptr, { 500, 500, 600, 560 });
    canvas.setVisible(true);
    ASSERT_TRUE(waitUntilViewable(canvas.nativeHandle()));
    // Activating a window of the program must make the frame report that the program is active.
    canvas.setZOrder(nullptr, ZOrderActivation::Activate, ZOrderRequest::Direct);
    EXPECT_TRUE(processUntil(activated));
    frame.setListener(nullptr);
}

TEST(AppFrameIcon, TheOwnerCarriesTheLargeIconAndOtherWindowsASmallOne)
{
    AppFrame frame(WindowTest::toolkit());
    frame.setBigIcon("nimbrel-256");
    Canvas canvas(WindowTest::toolkit());
    canvas.setBounds(nullptr, { 500, 500, 600, 560 });
    canvas.setVisible(true);
    ASSERT_TRUE(waitUntilViewable(canvas.nativeHandle()));
    processFor(100);

    WindowSession& session = WindowTest::session();
    // xprop prints one "Icon (W x H):" picture per size the window carries.
    std::optional<std::string> owner = session.property(frame.nativeHandle(), "_NET_WM_ICON");
    ASSERT_TRUE(owner);
    // The owner carries 16, 48 and 128 pixel pictures made from the large icon.
    for (const char* size : { "Icon (16 x 16)", "Icon (48 x 48)", "Icon (128 x 128)" })
        EXPECT_NE(owner->find(size), std::string::npos) << size;
    std::optional<std::string> window = session.property(canvas.nativeHandle(), "_NET_WM_ICON");
    ASSERT_TRUE(window) << "a window without the program's icon";
    EXPECT_NE(window->find("Icon (16 x 16)"), std::string::npos);
    EXPECT_NE(window->find("Icon (32 x 32)"), std::string::npos);
    // Other windows carry only small pictures: 16 and 32, but not 48 or 256.
    EXPECT_EQ(window->find("Icon (48 x 48)"), std::string::npos);
    EXPECT_EQ(window->find("Icon (256 x 256)"), std::string::npos);
}
