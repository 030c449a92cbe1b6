#pragma once

#include "core/Lock.h"
#include "toolkit/Geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class MonitorSource;

// The monitors' work areas, refreshed on first use, when the screens change and when more than
// 5 seconds have passed. Usable from any thread (guarded by its own lock).
class MonitorList
{
public:
    // The clock answers seconds; by default a monotonic one.
    explicit MonitorList(MonitorSource&, std::function<int64_t()> clock = {});

    // The first work area holding the pointer, else the first; an empty rectangle without any.
    Rect workAreaAtCursor();
    // The first work area holding the point, or none.
    std::optional<Rect> workAreaAt(Point);
    // The rectangle shifted (never resized) into one work area: left over right and top over
    // bottom when it is larger. A rectangle across two areas stays where it is; one outside
    // every area goes to the area whose centre is nearest, vertical distance counted twice.
    Rect fitToWorkArea(const Rect&);
    // The rectangle moved as fitToWorkArea moves it, but only when it shows on no work area
    // at all: windows put partly past an edge stay where they were put.
    Rect bringBackIfOffScreen(const Rect&);

    std::vector<Rect> workAreas();

private:
    void refreshIfNeeded();

    MonitorSource& m_source;
    std::function<int64_t()> m_clock;
    Lock m_lock;
    std::vector<Rect> m_areas;
    bool m_loaded { false };
    int64_t m_refreshedAt { 0 };
    uint64_t m_generation { 0 };
};
