/*
 * Asks Qt's X11 native interface for its connection; null on any other platform.
 */
#include "toolkit/qt/QtXcbConnection.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

xcb_connection_t* qtXcbConnection()
{
    if (!qGuiApp)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
