#pragma once

#include <cstdint>

enum class IconSlotId { A, B };

// What a Tesk document and the collection ask of a Tesk's tile. The presentation implements it;
// a document works without a tile, and tests use a fake. Every call may come from any thread and
// must not wait for the user-interface thread.
class TileView
{
public:
    virtual ~TileView() = default;

    virtual void repaint() = 0;
    // The items changed: lay them out again and repaint.
    virtual void layoutItems() = 0;
    // A slot holding only white space is drawn blank.
    virtual void setSlotBlanked(IconSlotId, bool blanked) = 0;
    virtual void tick(uint32_t now, uint32_t clockMs) = 0;
    // Whether the tile's animations need the next tick. A tile that answers false wakes the
    // ticker through its document (TeskDocument::tickSoon) when that changes.
    virtual bool needsTicks() const { return true; }

    virtual bool isShown() const = 0;
    virtual void setShown(bool) = 0;
    // Places the tile at the document's normal position and size (nx, ny, nw, nh).
    virtual void placeAtSavedPosition() = 0;
    // Places the tile on a free area of the grid and stores that position in the document.
    virtual void placeOnFreeArea() = 0;
    virtual bool isSmall() const = 0;
    virtual void setSmall(bool) = 0;
    virtual void setAlwaysOnTop(bool) = 0;
    virtual void setAlpha(uint8_t) = 0;
};
