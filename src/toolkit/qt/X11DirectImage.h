#pragma once

#include <cstdint>
#include <optional>

// Puts rows of an image straight onto an X11 window: one image request per chunk the server
// takes, through a graphics context of its own that asks for no exposure events. Through the
// xcb connection Qt holds; user-interface thread only. Every function answers none or false
// without an X11 display.
namespace X11DirectImage {

// The window's depth when it takes a 32-bit Qt image's pixels as they lie in memory (32 bits
// per pixel in the server's byte order, red, green and blue in the bytes a Qt image keeps
// them in); none otherwise. Asks the server, so a caller keeps the answer per window.
std::optional<uint8_t> depthTakingImagesAsTheyAre(uint32_t window);

// Puts rows of 32-bit pixels (rows whole: width pixels each, bytesPerLine apart) at the rows
// from top of the window, from its left edge, and sends them to the server at once. The depth
// is the one depthTakingImagesAsTheyAre gave for the window.
bool putRows(
    uint32_t window, uint8_t depth, const uint8_t* firstRow, int width, int bytesPerLine, int top, int rows);

}
