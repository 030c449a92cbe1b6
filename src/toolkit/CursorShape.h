#pragma once

// The pointer shapes: the system arrow and the program's six hand cursors (its own artwork,
// "cursor-NAME" with the hot spots of cursors.txt).
enum class CursorShape : unsigned char {
    Arrow,
    Item, // over an item with a link
    Move, // dragging a tile or the bars
    LeftEdge, // sizing from the left edge
    Edge, // sizing from the bottom right corner
    Scroll, // dragging the item list
    Hand, // a button of the bars
};

// The artwork name of a hand cursor ("cursor-item"), empty for the arrow.
const char* cursorArtworkName(CursorShape);
