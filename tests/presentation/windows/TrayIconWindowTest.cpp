/*
 * Drives a real TrayIcon on the shared TrayDesktop. Each test builds a Dispatcher, QtToolkit and
 * ApplicationMenu in SetUp, makes the tray when it needs one, and TearDown destroys them in
 * reverse order. Pointer input goes through xdotool onto the tray host's panel. Results are read
 * back from FakeActions, from the panel's width and from Qt's own tray widget. Every wait uses
 * waitUntil, which keeps Qt's events flowing so that the icon can dock, react to clicks and update
 * its tooltip.
 */
#include "TrayDesktop.h"

#include "../FakeActions.h"
#include "core/Dispatcher.h"
#include "docs/TeskCollection.h"
#include "presentation/ApplicationMenu.h"
#include "presentation/TrayIcon.h"
#include "toolkit/AppFrame.h"
#include "toolkit/qt/QtToolkit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Unlike TrayDesktop's helper, this one does not sleep; it loops on processEvents in 20 ms slices
// until the condition holds or limitMs, 20 seconds by default, has passed.
bool waitUntil(const std::function<bool()>& condition, int limitMs = 20'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The condition never holds, so Qt simply runs events for ms milliseconds.
void settle(int ms)
{
    waitUntil([] { return false; }, ms);
}

// The tooltip of the icon in the X tray: Qt's window for the icon shows it on hovering.
QString trayTooltip()
{
    // The widget is found by its object name among all top-level widgets. When none is found, the
    // fallback text appears in the failure messages of the tooltip test.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("QSystemTrayIconSys"))
            return widget->toolTip();
    }
    return QStringLiteral("(no icon in the tray)");
}

class TrayIconWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TrayDesktop::instance().isRunning()) << "Xvfb and openbox must start";
        dispatcher = std::make_unique<Dispatcher>();
        toolkit = std::make_unique<QtToolkit>(*dispatcher);
        menu = std::make_unique<ApplicationMenu>(*toolkit, actions);
    }
    void TearDown() override
    {
        // The tray goes first and the dispatcher last, so each part is destroyed before the parts
        // it was built on; a short settle then lets pending events run before the next test.
        tray.reset();
        menu.reset();
        toolkit.reset();
        dispatcher.reset();
        settle(100);
    }

    void makeTray()
    {
        tray = std::make_unique<TrayIcon>(*toolkit, actions, *menu);
        tray->setBusy(false);
    }

    // Whether the tray host's panel came to hold an icon (it is two pixels wide when empty),
    // and Qt knows where the icon lies.
    bool iconShown()
    {
        return waitUntil([&] {
            std::optional<Rect> geometry = tray->frame().trayIconGeometry();
            // A panel 16 pixels or wider counts as holding an icon, and Qt must also report a
            // non-empty geometry for the icon.
            return TrayDesktop::instance().trayPanelWidth() >= 16 && geometry && !geometry->isEmpty();
        });
    }

    // The pointer onto the only icon of the tray host's panel (away first, so that the icon
    // sees it arrive).
    bool pointAtIcon(const char* then = "")
    {
        TrayDesktop::instance().xdotool("mousemove 5 5");
        settle(200);
        // %1 is the first window the search finds; 12,16 is measured from that panel's corner. Any
        // further command, such as a click, is chained on the end.
        return TrayDesktop::instance().xdotool(
            std::string("search --onlyvisible --class trayer mousemove --window %1 12 16 ") + then);
    }

    bool clickIcon() { return pointAtIcon("click 1"); }

    FakeActions actions;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<QtToolkit> toolkit;
    std::unique_ptr<ApplicationMenu> menu;
    std::unique_ptr<TrayIcon> tray;
};

TEST_F(TrayIconWindow, TheIconAppearsInTheTrayAndAClickMinimisesAndASecondRestores)
{
    ASSERT_TRUE(TrayDesktop::instance().startTrayHost());
    makeTray();
    ASSERT_TRUE(iconShown());
    EXPECT_TRUE(tray->checkTray());

    ASSERT_TRUE(clickIcon());
    ASSERT_TRUE(waitUntil([&] { return actions.minimised; }));
    EXPECT_EQ(actions.calls, (std::vector<std::string> { "minimise animated" }));
    settle(600); // clicks count at most every half second
    ASSERT_TRUE(clickIcon());
    ASSERT_TRUE(waitUntil([&] { return !actions.minimised; }));
    EXPECT_EQ(actions.calls,
        (std::vector<std::string> { "minimise animated", "restore animated", "front activated" }));
}

TEST_F(TrayIconWindow, TheTooltipFollowsTheAlertCount)
{
    ASSERT_TRUE(TrayDesktop::instance().startTrayHost());
    makeTray();
    ASSERT_TRUE(iconShown());
    for (int alerting : { 0, 2, 1 }) {
        std::string text = TeskCollection::alertTooltip(alerting);
        SCOPED_TRACE(text);
        tray->setTip(text);
        EXPECT_TRUE(waitUntil([&] { return trayTooltip() == QString::fromStdString(text); }, 10'000))
            << trayTooltip().toStdString();
    }
}

TEST_F(TrayIconWindow, WithoutATrayNothingFailsAndATrayThatAppearsLaterIsUsed)
{
    // Stops any host left running by an earlier test, so the tray is made while none exists; the
    // host started afterwards must then be picked up by the same TrayIcon.
    TrayDesktop::instance().stopTrayHost();
    makeTray();
    EXPECT_FALSE(tray->checkTray());
    EXPECT_FALSE(tray->frame().trayIconGeometry());
    EXPECT_EQ(TrayDesktop::instance().trayPanelWidth(), -1);
    tray->animate();
    tray->setTip("Varnhold Nimbrel - No Alerts");

    ASSERT_TRUE(TrayDesktop::instance().startTrayHost());
    EXPECT_TRUE(tray->checkTray());
    EXPECT_TRUE(iconShown());
}

}
