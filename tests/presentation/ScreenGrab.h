#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/Geometry.h"

// Pixels of a region of an X display's root window, read straight from the server: what the
// user sees, whichever program drew it.
class ScreenGrab
{
public:
    // An empty grab (width 0) when the display cannot be reached or the region is off screen.
    static ScreenGrab of(const std::string& display, const Rect& region);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isEmpty() const { return m_width == 0; }
    // 0xRRGGBB at x, y inside the region.
    uint32_t pixel(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    // How many pixels of the rectangle (region coordinates) differ from the other grab's.
    int differingPixels(const ScreenGrab& other, const Rect& within) const;
    // How many distinct colours the rectangle holds (text on a plain ground holds several).
    int colourCount(const Rect& within) const;

private:
    int m_width { 0 };
    int m_height { 0 };
    std::vector<uint32_t> m_pixels;
};
