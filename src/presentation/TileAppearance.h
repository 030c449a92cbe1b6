#pragma once

#include <cstdint>

// How a tile looks at the moment of a paint, apart from its Tesk's content: what the tile
// window keeps between paints (hover fade, press, scroll, activity frame) and the blanked
// slots. A plain value the tile fills before each paint; sizes and offsets in
// device-independent pixels.
struct TileAppearance
{
    // The hover fade: 0 shows the normal frame colours, zoomDelay and above the focus colours.
    int hoverCounter { 0 };
    int zoomDelay { 24 };
    // The item under the mouse (an index into the item list, hidden items counted), or -1.
    int hoveredItem { -1 };
    // Clock of the last left press in milliseconds; 0 when no press is active. The hovered
    // item shows the pressed colour while it is not 0.
    int pressTime { 0 };
    // Offset of the item list, 0 or negative.
    int scrollX { 0 };
    int scrollY { 0 };
    // Height of the item area (the tile's height less 9).
    int viewHeight { 0 };
    // Frame 0..13 of the refresh activity strip.
    int activityFrame { 0 };
    // A slot whose content is only white space is left blank.
    bool iconHidden { false };
    bool badgeHidden { false };
};

// What a paint found out that the tile keeps.
struct TilePaintResult
{
    // Some item is neither hidden nor visited.
    bool hasUnread { false };
    // -1 when the paint showed no slot, so that only whether any item is unread was asked.
    int unreadCount { 0 };
};
