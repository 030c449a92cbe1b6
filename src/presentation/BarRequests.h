#pragma once

#include "toolkit/Geometry.h"

#include <string_view>

class WindowPosBatch;

// The Application's command codes the bars send.
enum class BarCommand : int {
    Exit = 1,
    MoveTilesBy = 6,
    ShowPreferences = 7,
    RefreshAll = 9,
    Minimize = 10,
    OnlineHelp = 12,
    SetOnline = 16,
    Pressed = 17,
    ShowMenuAt = 18,
    ShowTip = 24,
};

// What the title bar and the side bar ask of the application around them. Called on the
// user-interface thread.
class BarRequests
{
public:
    virtual ~BarRequests() = default;
    // A command without arguments, or SetOnline with 0 or 1.
    virtual void command(BarCommand, int argument = 0) = 0;
    // The arrangement moves: every tile moves by (dx, dy) into the batch, which the caller ends.
    virtual void moveTilesBy(WindowPosBatch&, int dx, int dy) = 0;
    // The application menu at the screen point.
    virtual void showMenuAt(Point) = 0;
    // A bar zone's tip at the screen point, unless the hover tip already shows that text.
    virtual void showTip(Point, std::string_view text) = 0;
};
