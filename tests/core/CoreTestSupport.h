#pragma once

#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

// Runs the event loop until something exits it; a loop still running after 30 s fails the test
// and ends with 99.
inline int runLoopWithReaper()
{
    QTimer reaper;
    reaper.setSingleShot(true);
    QObject::connect(&reaper, &QTimer::timeout, [] {
        ADD_FAILURE() << "the loop did not end";
        QCoreApplication::exit(99);
    });
    reaper.start(30'000);
    return QCoreApplication::exec();
}
