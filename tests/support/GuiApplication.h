#pragma once

// Fonts and images need a Qt application; the logic tests draw offscreen without a display.

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>

inline void ensureOffscreenGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "nimbrel-tests";
    static char* argv[] = { name, nullptr };
    // Kept until the process ends: Qt allows one application object per process.
    new QGuiApplication(argc, argv);
}
