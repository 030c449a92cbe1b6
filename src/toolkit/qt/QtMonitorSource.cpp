/*
 * Reads the screens' work areas on the user-interface thread. It bumps a generation counter
 * whenever a screen appears, disappears, becomes primary or changes its available geometry.
 */
#include "toolkit/qt/QtMonitorSource.h"

#include "toolkit/Toolkit.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

QtMonitorSource::QtMonitorSource(Toolkit& toolkit)
    : m_toolkit(toolkit)
{
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // Screens added later are watched as well, so their resizes also count.
        watch(screen);
        ++m_generation;
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { ++m_generation; });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { ++m_generation; });
}

void QtMonitorSource::watch(QScreen* screen)
{
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { ++m_generation; });
}

std::vector<Rect> QtMonitorSource::workAreas()
{
    std::vector<Rect> areas;
    // A blocking send: the list is filled before it returns, and comes back empty if the work does
    // not run.
    m_toolkit.send([&areas] {
        QScreen* primary = QGuiApplication::primaryScreen();
        auto add = [&areas](QScreen* screen) {
            QRect r = screen->availableGeometry();
            areas.push_back(Rect::fromSize(r.x(), r.y(), r.width(), r.height()));
        };
        if (primary)
            add(primary);
        for (QScreen* screen : QGuiApplication::screens())
            if (screen != primary)
                add(screen);
    });
    return areas;
}

Point QtMonitorSource::cursorPosition()
{
    return m_toolkit.cursorPosition();
}
