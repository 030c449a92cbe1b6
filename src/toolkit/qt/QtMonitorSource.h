#pragma once

#include "toolkit/MonitorSource.h"

#include <QObject>

#include <atomic>

class QScreen;

// Work areas from QScreen::availableGeometry, the primary screen first. Counts screen changes
// (added, removed, resized) so that the monitor list refreshes at once. Built on the
// user-interface thread; the screens are read there.
class QtMonitorSource final : public QObject, public MonitorSource
{
public:
    explicit QtMonitorSource(class Toolkit&);

    std::vector<Rect> workAreas() override;
    Point cursorPosition() override;
    uint64_t generation() override { return m_generation; }

private:
    void watch(QScreen*);

    class Toolkit& m_toolkit;
    std::atomic<uint64_t> m_generation { 1 };
};
