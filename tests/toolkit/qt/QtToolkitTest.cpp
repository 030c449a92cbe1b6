/*
 * Tests the Qt toolkit's message boxes, cursors, monitor work areas, cross-thread calls and
 * platform choice. A message box holds its caller until it is answered, so those tests arm a timer
 * that waits for the box, records its title and text, and then presses a key or closes it. Calls
 * made from a worker are checked by keeping the test thread processing with processUntil until the
 * worker is done, and only then joining it.
 */
#include "toolkit/qt/QtToolkit.h"

#include "toolkit/Canvas.h"
#include "toolkit/CursorShape.h"
#include "toolkit/EventListener.h"
#include "toolkit/MonitorList.h"
#include "toolkit/qt/QtApplication.h"
#include "toolkit/qt/QtCursors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "WindowTest.h"

namespace {

// The message box on the screen, or none.
QMessageBox* shownMessageBox()
{
    // Returns the first visible QMessageBox among the top-level widgets.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Once a message box is up, records its texts and presses the key.
void answerMessageBox(std::string key, QString* title, QString* text)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, key, title, text] {
        QMessageBox* box = shownMessageBox();
        // Also waits for the box to be the active window, so the key press reaches the box and not
        // another window.
        if (!box || !box->isActiveWindow())
            return;
        poll->stop();
        // deleteLater rather than delete, because the timer is still inside its own timeout
        // handler.
        poll->deleteLater();
        *title = box->windowTitle();
        *text = box->text();
        WindowTest::session().pressKey(key);
    });
    poll->start(50);
}

}

TEST(QtToolkitMessageBoxes, AWorkerAsksAndWaitsForTheAnswer)
{
    struct Case
    {
        const char* key;
        bool expected;
    };
    // Return takes the default answer, yes. Escape and n answer no, and y answers yes.
    const Case cases[] = { { "Return", true }, { "Escape", false }, { "n", false }, { "y", true } };
    for (const Case& c : cases) {
        QString title;
        QString text;
        answerMessageBox(c.key, &title, &text);
        std::atomic<int> answer { -1 };
        std::thread worker([&] {
            answer = WindowTest::toolkit().askYesNo(
                         "Remove the Tesk \xe2\x80\x9cWeather\xe2\x80\x9d?", "Nimbrel")
                ? 1
                : 0;
        });
        // The worker is joined only after it answered, since askYesNo waits for this thread to
        // show the box.
        bool answered = processUntil([&] { return answer != -1; });
        worker.join();
        // Checked after the join, so a failed ASSERT never destroys a still-joinable thread, which
        // would call std::terminate.
        ASSERT_TRUE(answered) << c.key;
        EXPECT_EQ(answer == 1, c.expected) << c.key;
        EXPECT_EQ(title, QStringLiteral("Nimbrel"));
        EXPECT_EQ(text, QString::fromUtf8("Remove the Tesk \xe2\x80\x9cWeather\xe2\x80\x9d?")); // UTF-8 kept
    }
}

TEST(QtToolkitMessageBoxes, AMessageBoxOnTheUserInterfaceThreadReturnsWhenClosed)
{
    QString title;
    QString text;
    answerMessageBox("Return", &title, &text);
    // Called on this thread, so it returns only after the timer has pressed Return. The texts are
    // recorded by then.
    WindowTest::toolkit().messageBox("The skin could not be read.", "Nimbrel", MessageBoxIcon::Warning);
    EXPECT_EQ(text, QStringLiteral("The skin could not be read."));
    EXPECT_EQ(title, QStringLiteral("Nimbrel"));
}

TEST(QtToolkitMessageBoxes, WhileAMessageBoxWaitsTheProgramsOtherWindowsStillTakeInput)
{
    struct Clicks final : EventListener
    {
        bool onEvent(Component&, EventCode code, long, long) override
        {
            if (code == EventCode::LeftUp)
                ++releases;
            return true;
        }
        int releases { 0 };
    } clicks;
    auto canvas = std::make_unique<Canvas>(WindowTest::toolkit());
    canvas->setBounds(nullptr, { 600, 500, 700, 560 });
    canvas->setListener(&clicks);
    canvas->setVisible(true);
    ASSERT_TRUE(waitUntilViewable(canvas->nativeHandle()));

    // The box waits in a loop of its own on this thread: the test acts from a timer in it.
    // Once the box is up it clicks the other window, then dismisses the box once the click
    // arrived or a few seconds passed.
    bool modal = true;
    // -1 until the click has been made, then a count of 50 ms ticks. 100 ticks give about five
    // seconds for the click to arrive.
    int ticksAfterClick = -1;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        QMessageBox* box = shownMessageBox();
        if (!box)
            return;
        if (ticksAfterClick < 0) {
            // Records whether the box counts as a modal widget while it is up.
            modal = QApplication::activeModalWidget() != nullptr;
            WindowTest::session().movePointer(650, 530);
            WindowTest::session().click(1);
            ticksAfterClick = 0;
        } else if (clicks.releases > 0 || ++ticksAfterClick > 100) {
            poll->stop();
            poll->deleteLater();
            // done(0) closes the box, which lets the worker's messageBox return.
            box->done(0);
        }
    });
    poll->start(50);

    // As a Tesk's script shows its alert: from a worker, which waits until the box is gone.
    std::atomic<bool> dismissed { false };
    std::thread worker([&] {
        WindowTest::toolkit().messageBox("Storm warning", "TeskScript - alert", MessageBoxIcon::None);
        dismissed = true;
    });
    bool returned = processUntil([&] { return dismissed.load(); });
    worker.join();
    canvas->setListener(nullptr);
    ASSERT_TRUE(returned);
    // The box must not be modal, or it would have kept the click from the canvas.
    EXPECT_FALSE(modal);
    // Exactly one release arrives from the single click.
    EXPECT_EQ(clicks.releases, 1) << "the other window took no click while the box was up";
}

TEST(QtToolkitCursors, HandCursorsAreTheArtworkWithTheirHotSpots)
{
    struct Case
    {
        CursorShape shape;
        QPoint hotSpot;
    };
    // The hot spots of resources/images/cursors.txt.
    const Case cases[] = {
        { CursorShape::Item, { 13, 2 } },
        { CursorShape::Move, { 15, 16 } },
        { CursorShape::LeftEdge, { 1, 15 } },
        { CursorShape::Edge, { 29, 29 } },
        { CursorShape::Scroll, { 15, 16 } },
        { CursorShape::Hand, { 16, 16 } },
    };
    for (const Case& c : cases) {
        // Each shape other than Arrow must be a bitmap cursor with a pixmap and the hot spot
        // listed for it.
        QCursor cursor = cursorFor(c.shape);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << cursorArtworkName(c.shape);
        EXPECT_FALSE(cursor.pixmap().isNull()) << cursorArtworkName(c.shape);
        EXPECT_EQ(cursor.hotSpot(), c.hotSpot) << cursorArtworkName(c.shape);
    }
    // The arrow stays the system's own cursor.
    EXPECT_EQ(cursorFor(CursorShape::Arrow).shape(), Qt::ArrowCursor);
}

TEST(QtToolkitMonitors, WorkAreasComeFromTheScreensAndFitKeepsWindowsOnThem)
{
    MonitorList monitors(WindowTest::toolkit().monitorSource());
    std::vector<Rect> areas = monitors.workAreas();
    // The test session has exactly one screen, and its size is at most 1280 by 1024.
    ASSERT_EQ(areas.size(), 1u);
    QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(areas[0], Rect::fromSize(available.x(), available.y(), available.width(), available.height()));
    EXPECT_LE(areas[0].right, 1280);
    EXPECT_LE(areas[0].bottom, 1024);

    ASSERT_TRUE(WindowTest::session().movePointer(640, 500));
    EXPECT_EQ(WindowTest::toolkit().cursorPosition(), (Point { 640, 500 }));
    EXPECT_EQ(monitors.workAreaAtCursor(), areas[0]);
    // {1250, 1000, 1350, 1050} is 100 by 50 and sticks out past the work area. It is shifted,
    // keeping its size, so its right and bottom edges meet the area's. For a 1280 by 1024 area
    // this gives {1180, 974, 1280, 1024}.
    Rect fitted = monitors.fitToWorkArea({ 1250, 1000, 1350, 1050 });
    EXPECT_EQ(fitted, Rect::fromSize(areas[0].right - 100, areas[0].bottom - 50, 100, 50));
}

TEST(QtToolkitThreads, SendRunsOnTheUserInterfaceThreadAndPostRunsLater)
{
    QtToolkit& toolkit = WindowTest::toolkit();
    EXPECT_TRUE(toolkit.isUserInterfaceThread());
    std::atomic<bool> ranOnInterface { false };
    // Starts true, so the check passes only if the worker really wrote false.
    std::atomic<bool> workerSawIt { true };
    std::atomic<bool> done { false };
    std::thread worker([&] {
        workerSawIt = toolkit.isUserInterfaceThread();
        // send returns only after the call has run on the user-interface thread, so done is set
        // afterwards.
        toolkit.send([&] { ranOnInterface = toolkit.isUserInterfaceThread(); });
        done = true;
    });
    ASSERT_TRUE(processUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_FALSE(workerSawIt);
    EXPECT_TRUE(ranOnInterface);

    bool posted = false;
    // post only queues the call. It runs once the loop processes events.
    toolkit.post([&] { posted = true; });
    EXPECT_FALSE(posted);
    EXPECT_TRUE(processUntil([&] { return posted; }));
}

TEST(QtApplicationPlatform, AWaylandSessionWithAnXDisplayAsksForX11UnlessAPlatformIsNamed)
{
    struct Case
    {
        const char* wayland;
        const char* display;
        const char* platform;
        bool x11;
    };
    // X11 is chosen only when both the Wayland and the X display values are non-empty and no
    // platform is given. An empty platform still counts as one being named.
    const Case cases[] = {
        { "wayland-0", ":0", nullptr, true },
        { "wayland-0", nullptr, nullptr, false }, // no XWayland: Qt's own choice stands
        { "wayland-0", "", nullptr, false },
        { nullptr, ":0", nullptr, false },
        { "", ":0", nullptr, false },
        { "wayland-0", ":0", "wayland", false },
        { "wayland-0", ":0", "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(x11UnderWayland(c.wayland, c.display, c.platform), c.x11)
            << (c.wayland ? c.wayland : "-") << " " << (c.display ? c.display : "-") << " "
            << (c.platform ? c.platform : "-");
}
