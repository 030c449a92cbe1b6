#include "toolkit/qt/QtToolkit.h"

#include "toolkit/CursorShape.h"
#include "toolkit/MonitorList.h"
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

// Once a message box is up, records its texts and presses the key.
void answerMessageBox(std::string key, QString* title, QString* text)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, key, title, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->isActiveWindow())
            return;
        poll->stop();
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
        bool answered = processUntil([&] { return answer != -1; });
        worker.join();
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
    WindowTest::toolkit().messageBox("The skin could not be read.", "Nimbrel", MessageBoxIcon::Warning);
    EXPECT_EQ(text, QStringLiteral("The skin could not be read."));
    EXPECT_EQ(title, QStringLiteral("Nimbrel"));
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
        QCursor cursor = cursorFor(c.shape);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << cursorArtworkName(c.shape);
        EXPECT_FALSE(cursor.pixmap().isNull()) << cursorArtworkName(c.shape);
        EXPECT_EQ(cursor.hotSpot(), c.hotSpot) << cursorArtworkName(c.shape);
    }
    EXPECT_EQ(cursorFor(CursorShape::Arrow).shape(), Qt::ArrowCursor);
}

TEST(QtToolkitMonitors, WorkAreasComeFromTheScreensAndFitKeepsWindowsOnThem)
{
    MonitorList monitors(WindowTest::toolkit().monitorSource());
    std::vector<Rect> areas = monitors.workAreas();
    ASSERT_EQ(areas.size(), 1u);
    QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(areas[0], Rect::fromSize(available.x(), available.y(), available.width(), available.height()));
    EXPECT_LE(areas[0].right, 1280);
    EXPECT_LE(areas[0].bottom, 1024);

    ASSERT_TRUE(WindowTest::session().movePointer(640, 500));
    EXPECT_EQ(WindowTest::toolkit().cursorPosition(), (Point { 640, 500 }));
    EXPECT_EQ(monitors.workAreaAtCursor(), areas[0]);
    Rect fitted = monitors.fitToWorkArea({ 1250, 1000, 1350, 1050 });
    EXPECT_EQ(fitted, Rect::fromSize(areas[0].right - 100, areas[0].bottom - 50, 100, 50));
}

TEST(QtToolkitThreads, SendRunsOnTheUserInterfaceThreadAndPostRunsLater)
{
    QtToolkit& toolkit = WindowTest::toolkit();
    EXPECT_TRUE(toolkit.isUserInterfaceThread());
    std::atomic<bool> ranOnInterface { false };
    std::atomic<bool> workerSawIt { true };
    std::atomic<bool> done { false };
    std::thread worker([&] {
        workerSawIt = toolkit.isUserInterfaceThread();
        toolkit.send([&] { ranOnInterface = toolkit.isUserInterfaceThread(); });
        done = true;
    });
    ASSERT_TRUE(processUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_FALSE(workerSawIt);
    EXPECT_TRUE(ranOnInterface);

    bool posted = false;
    toolkit.post([&] { posted = true; });
    EXPECT_FALSE(posted);
    EXPECT_TRUE(processUntil([&] { return posted; }));
}
