/*
 * Grabs a region of an X display's root window with the XCB GetImage request in Z-pixmap format
 * and turns it into 0xRRGGBB pixels. Any failure gives an empty grab of width 0. The comparison
 * helpers clip their rectangle to the grabs' sizes, so they never index outside the pixels.
 */
#include "presentation/ScreenGrab.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

ScreenGrab ScreenGrab::of(const std::string& display, const Rect& region)
{
    ScreenGrab grab;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.c_str(), &screenNumber);
    // The owner disconnects on every return path, including the early ones.
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> owner(connection, xcb_disconnect);
    if (xcb_connection_has_error(connection) || region.width() <= 0 || region.height() <= 0)
        return grab;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps through the setup's screens to the one the display string named, stopping if the list
    // runs out.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    xcb_screen_t* screen = screens.data;
    // The conversion below assumes four bytes per pixel, so shallower depths are refused. The
    // region must also lie wholly on the screen.
    if (!screen || screen->root_depth < 24 || region.left < 0 || region.top < 0
        || region.right > screen->width_in_pixels || region.bottom > screen->height_in_pixels)
        return grab;
    xcb_get_image_cookie_t cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
        static_cast<int16_t>(region.left), static_cast<int16_t>(region.top),
        static_cast<uint16_t>(region.width()), static_cast<uint16_t>(region.height()), ~0u);
    std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> reply(
        xcb_get_image_reply(connection, cookie, nullptr), std::free);
    if (!reply)
        return grab;
    // 24-bit depth comes as 32 bits per pixel in the server's (little-endian) order.
    const uint8_t* data = xcb_get_image_data(reply.get());
    size_t expected = static_cast<size_t>(region.width()) * region.height() * 4;
    // Short data is refused before the loop reads width × height × 4 bytes.
    if (static_cast<size_t>(xcb_get_image_data_length(reply.get())) < expected)
        return grab;
    grab.m_width = region.width();
    grab.m_height = region.height();
    grab.m_pixels.resize(static_cast<size_t>(grab.m_width) * grab.m_height);
    for (size_t i = 0; i < grab.m_pixels.size(); ++i) {
        const uint8_t* p = data + i * 4;
        // Bytes come blue, green, red: 0x10, 0x20, 0x30 give 0x302010.
        grab.m_pixels[i] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    return grab;
}

int ScreenGrab::differingPixels(const ScreenGrab& other, const Rect& within) const
{
    int count = 0;
    // The rows run from max(0, top) to the smallest of bottom and both heights. An empty or
    // inverted rectangle counts 0.
    for (int y = std::max(0, within.top); y < std::min({ within.bottom, m_height, other.m_height }); ++y) {
        for (int x = std::max(0, within.left); x < std::min({ within.right, m_width, other.m_width }); ++x) {
            if (pixel(x, y) != other.pixel(x, y))
                ++count;
        }
    }
    return count;
}

int ScreenGrab::colourCount(const Rect& within) const
{
    std::set<uint32_t> colours;
    // The same clipping as above, against this grab only.
    for (int y = std::max(0, within.top); y < std::min(within.bottom, m_height); ++y) {
        for (int x = std::max(0, within.left); x < std::min(within.right, m_width); ++x)
            colours.insert(pixel(x, y));
    }
    return static_cast<int>(colours.size());
}
