#pragma once

#include "toolkit/Geometry.h"

#include <cstdint>
#include <vector>

// Where the monitor list learns the screens: the work area (the screen less panels and
// docks) of each monitor, the primary one first, and the pointer. Tests feed rectangles.
class MonitorSource
{
public:
    virtual ~MonitorSource() = default;
    virtual std::vector<Rect> workAreas() = 0;
    virtual Point cursorPosition() = 0;
    // Grows whenever the screens change, so that the list refreshes before its 5 seconds.
    virtual uint64_t generation() = 0;
};
