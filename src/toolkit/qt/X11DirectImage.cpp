#include "toolkit/qt/X11DirectImage.h"

#include "toolkit/qt/QtXcbConnection.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

const xcb_visualtype_t* visualOf(const xcb_setup_t* setup, xcb_visualid_t id, uint8_t depth)
{
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup); screen.rem;
         xcb_screen_next(&screen)) {
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen.data); d.rem;
             xcb_depth_next(&d)) {
            if (d.data->depth != depth)
                continue;
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
                 xcb_visualtype_next(&v)) {
                if (v.data->visual_id == id)
                    return v.data;
            }
        }
    }
    return nullptr;
}

uint8_t bitsPerPixelOf(const xcb_setup_t* setup, uint8_t depth)
{
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == depth)
            return f.data->bits_per_pixel;
    }
    return 0;
}

// One context per depth (a context serves drawables of the depth it was made for), made on
// the first window of that depth. Exposure events off: a put asks for no answer.
xcb_gcontext_t contextFor(xcb_connection_t* c, xcb_window_t window, uint8_t depth)
{
    static std::map<uint8_t, xcb_gcontext_t> contexts;
    auto found = contexts.find(depth);
    if (found != contexts.end())
        return found->second;
    xcb_gcontext_t context = xcb_generate_id(c);
    const uint32_t values[] = { 0 };
    xcb_create_gc(c, context, window, XCB_GC_GRAPHICS_EXPOSURES, values);
    contexts.emplace(depth, context);
    return context;
}

}

std::optional<uint8_t> X11DirectImage::depthTakingImagesAsTheyAre(uint32_t window)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window)
        return std::nullopt;
    auto geometryCookie = xcb_get_geometry(c, window);
    auto attributesCookie = xcb_get_window_attributes(c, window);
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    if (!geometry || !attributes)
        return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const uint8_t depth = geometry->depth;
    const xcb_visualtype_t* visual = visualOf(setup, attributes->visual, depth);
    // A Qt image keeps a pixel as one 32-bit word, alpha, red, green, blue from the top byte;
    // a little-endian server reads a word in the same order.
    const bool sameLayout = visual && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR
        && visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 && visual->blue_mask == 0xff
        && bitsPerPixelOf(setup, depth) == 32 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST
        && (depth == 24 || depth == 32);
    if (!sameLayout)
        return std::nullopt;
    return depth;
}

bool X11DirectImage::putRows(
    uint32_t window, uint8_t depth, const uint8_t* firstRow, int width, int bytesPerLine, int top, int rows)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window || width <= 0 || rows <= 0 || bytesPerLine != width * 4)
        return false;
    // A request longer than the server takes would end the connection: whole rows per request.
    const size_t maxBytes = size_t(xcb_get_maximum_request_length(c)) * 4 - sizeof(xcb_put_image_request_t);
    const int rowsPerPut = std::max(1, int(maxBytes / size_t(bytesPerLine)));
    xcb_gcontext_t context = contextFor(c, window, depth);
    for (int done = 0; done < rows; done += rowsPerPut) {
        const int count = std::min(rowsPerPut, rows - done);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, context, static_cast<uint16_t>(width),
            static_cast<uint16_t>(count), 0, static_cast<int16_t>(top + done), 0, depth,
            static_cast<uint32_t>(count) * static_cast<uint32_t>(bytesPerLine),
            firstRow + size_t(done) * size_t(bytesPerLine));
    }
    xcb_flush(c);
    return true;
}
