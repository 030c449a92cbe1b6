#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// The xcb connection Qt holds to the X server; null without an X11 display (or before the
// application object exists). User-interface thread only, as Qt's own use of it is.
xcb_connection_t* qtXcbConnection();

// An xcb reply, freed as xcb asks.
struct XcbReplyFree
{
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbReplyFree>;
