#pragma once

#include "core/Dispatcher.h"
#include "toolkit/qt/QtToolkit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

#include "support/WindowSession.h"

// What the window tests share: the private display (started by main before the
// QApplication), the dispatcher and the Qt toolkit over it.
struct WindowTest
{
    static WindowSession& session();
    static QtToolkit& toolkit();
};

// Runs the event loop until the condition holds or the limit passes; the last result.
inline bool processUntil(const std::function<bool()>& condition, int limitMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for a while (for what must not happen).
inline void processFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Runs the event loop until the window is on the screen (Qt sends the request from its loop).
inline bool waitUntilViewable(uint64_t window)
{
    return processUntil([window] { return WindowTest::session().isViewable(window); });
}
