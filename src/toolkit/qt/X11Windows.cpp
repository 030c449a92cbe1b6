/*
 * Queries and rearranges the top-level windows of every program through Qt's xcb connection,
 * waiting on each reply. Restacking goes through the window manager's _NET_RESTACK_WINDOW message
 * when one announces itself, and otherwise through a configure request on the top-level ancestors.
 * Full visibility is judged by which top-level window lies under each corner. Every function
 * answers none or false without a connection.
 */
#include "toolkit/qt/X11Windows.h"

#include "toolkit/qt/QtXcbConnection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

xcb_window_t rootOf(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // Interned with only_if_exists 0, so the server creates the atom if needed; none when no reply
    // comes.
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether a window manager announces itself (then stacking goes through it).
bool windowManagerRuns(xcb_connection_t* c, xcb_window_t root)
{
    xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // The property must hold at least one 4-byte window id; a missing property gives length 0.
    return reply && xcb_get_property_value_length(reply.get()) >= 4;
}

bool restack(xcb_window_t window, std::optional<uint32_t> sibling, uint32_t detail)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window)
        return false;
    xcb_window_t root = rootOf(c);
    if (windowManagerRuns(c, root)) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom(c, "_NET_RESTACK_WINDOW");
        event.data.data32[0] = 2; // from a pager-like source: the window manager obeys
        event.data.data32[1] = sibling.value_or(XCB_WINDOW_NONE);
        // Detail 0 puts the window above the sibling and 1 below it; with no sibling, it goes to
        // the top or the bottom.
        event.data.data32[2] = detail;
        // Sent checked to the root with the redirect mask, so the window manager receives it and
        // an error can be waited for.
        xcb_void_cookie_t cookie = xcb_send_event_checked(c, 0, root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&event));
        XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        return !error;
    }
    // Without a window manager, only the root's children stack against other programs' windows, so
    // the request goes to the ancestor.
    std::optional<uint32_t> top = X11Windows::topLevelOf(window);
    if (!top)
        return false;
    std::optional<uint32_t> siblingTop = sibling ? X11Windows::topLevelOf(*sibling) : std::nullopt;
    uint32_t values[2];
    uint16_t mask = XCB_CONFIG_WINDOW_STACK_MODE;
    int n = 0;
    if (siblingTop) {
        // The sibling value must come before the stack mode, as xcb takes the values in the order
        // of the mask bits.
        mask |= XCB_CONFIG_WINDOW_SIBLING;
        values[n++] = *siblingTop;
    }
    values[n++] = detail == 0 ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW;
    xcb_void_cookie_t cookie = xcb_configure_window_checked(c, *top, mask, values);
    XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    return !error;
}

}

namespace X11Windows {

bool isAvailable()
{
    return qtXcbConnection() != nullptr;
}

std::optional<uint32_t> topLevelAt(int rootX, int rootY)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c)
        return std::nullopt;
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, rootOf(c)), nullptr));
    if (!tree)
        return std::nullopt;
    // The root's children come bottom to top: the real stacking order of every program's windows.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    int count = xcb_query_tree_children_length(tree.get());
    // Every request is sent before any reply is read, so the children cost one round trip rather
    // than one each.
    std::vector<xcb_get_window_attributes_cookie_t> attributes(count);
    std::vector<xcb_get_geometry_cookie_t> geometries(count);
    for (int i = 0; i < count; ++i) {
        attributes[i] = xcb_get_window_attributes(c, children[i]);
        geometries[i] = xcb_get_geometry(c, children[i]);
    }
    std::optional<uint32_t> found;
    for (int i = 0; i < count; ++i) {
        XcbReply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c, attributes[i], nullptr));
        XcbReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, geometries[i], nullptr));
        if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE || a->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        int border = g->border_width;
        int right = g->x + g->width + 2 * border;
        // The border counts on both sides: x 100, width 50 and border 2 cover columns 100 to 153.
        int bottom = g->y + g->height + 2 * border;
        if (rootX >= g->x && rootX < right && rootY >= g->y && rootY < bottom)
            found = children[i]; // a later child lies above
    }
    return found;
}

std::optional<uint32_t> topLevelOf(uint32_t window)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window)
        return std::nullopt;
    xcb_window_t root = rootOf(c);
    xcb_window_t current = window;
    for (int depth = 0; depth < 64; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr));
        if (!tree)
            return std::nullopt;
        // Stops at the root's child, which is the frame when a window manager has reparented the
        // window; a chain deeper than 64 gives none.
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            return current;
        current = tree->parent;
    }
    return std::nullopt;
}

std::optional<Rect> rootGeometry(uint32_t window)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window)
        return std::nullopt;
    XcbReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, rootOf(c), 0, 0), nullptr));
    if (!g || !t)
        return std::nullopt;
    // The position is the window's inner origin in root coordinates, and the size excludes the
    // border.
    return Rect::fromSize(t->dst_x, t->dst_y, g->width, g->height);
}

bool isFullyVisible(uint32_t window)
{
    std::optional<uint32_t> own = topLevelOf(window);
    std::optional<Rect> r = rootGeometry(window);
    if (!own || !r || r->isEmpty())
        return false;
    // The last pixels inside: a window at 10,10 sized 100 by 50 is tested at 10,10, 109,10, 10,59
    // and 109,59, and each must be topped by the window's own top-level.
    const Point corners[] = {
        { r->left, r->top },
        { r->right - 1, r->top },
        { r->left, r->bottom - 1 },
        { r->right - 1, r->bottom - 1 },
    };
    for (Point p : corners) {
        if (topLevelAt(p.x, p.y) != own)
            return false;
    }
    return true;
}

bool setOpacity(uint32_t window, int alpha)
{
    xcb_connection_t* c = qtXcbConnection();
    if (!c || !window)
        return false;
    xcb_atom_t opacity = atom(c, "_NET_WM_WINDOW_OPACITY");
    // 255 and above remove the property, which reads as fully opaque.
    if (alpha > 254) {
        xcb_delete_property(c, window, opacity);
    } else {
        // The byte is repeated into all four, so 128 gives 0x80808080; a negative alpha clamps to
        // 0.
        uint32_t value = static_cast<uint32_t>(std::max(alpha, 0)) * 0x01010101u;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, opacity, XCB_ATOM_CARDINAL, 32, 1, &value);
    }
    // No reply is awaited, so the change is flushed here.
    xcb_flush(c);
    return true;
}

bool restackBelow(uint32_t window, std::optional<uint32_t> sibling)
{
    return restack(window, sibling, 1);
}

bool restackAbove(uint32_t window, std::optional<uint32_t> sibling)
{
    return restack(window, sibling, 0);
}

}
