#pragma once

#include "toolkit/Geometry.h"

#include <cstdint>
#include <optional>

// The X server's view of the windows, through the xcb connection Qt holds: what lies on top
// at a point in the real stacking order (other programs' windows included), and stacking
// requests that go through the window manager when one runs. User-interface thread only;
// every function answers false or none without an X11 display.
namespace X11Windows {

// Whether Qt runs on X11 (the xcb platform).
bool isAvailable();
// The top-level window (a window manager frame or an unmanaged window) showing the root
// point, none when no mapped window covers it.
std::optional<uint32_t> topLevelAt(int rootX, int rootY);
// The child of the root window that holds the window (its frame under a window manager).
std::optional<uint32_t> topLevelOf(uint32_t window);
// The window's rectangle on the root window in device pixels.
std::optional<Rect> rootGeometry(uint32_t window);
// Whether every corner pixel of the window shows the window itself.
bool isFullyVisible(uint32_t window);
// Places the window directly below the sibling (at the bottom without one), through the
// window manager when one runs; false when the request failed.
bool restackBelow(uint32_t window, std::optional<uint32_t> sibling);
// Sets the window's opacity for a compositor (_NET_WM_WINDOW_OPACITY, 0 to 255); 255 removes
// it. False without X11.
bool setOpacity(uint32_t window, int alpha);
// Places the window directly above the sibling (at the top without one).
bool restackAbove(uint32_t window, std::optional<uint32_t> sibling);

}
