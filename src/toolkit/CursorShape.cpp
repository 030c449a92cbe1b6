/*
 * Maps each pointer shape to the name of the artwork its cursor is loaded from; the arrow gets an
 * empty name.
 */
#include "toolkit/CursorShape.h"

const char* cursorArtworkName(CursorShape shape)
{
    switch (shape) {
    case CursorShape::Arrow:
        return "";
    case CursorShape::Item:
        return "cursor-item";
    case CursorShape::Move:
        return "cursor-move";
    case CursorShape::LeftEdge:
        return "cursor-left-edge";
    case CursorShape::Edge:
        return "cursor-edge";
    case CursorShape::Scroll:
        return "cursor-scroll";
    case CursorShape::Hand:
        return "cursor-hand";
    }
    // Reached only for a value outside the listed shapes.
    return "";
}
