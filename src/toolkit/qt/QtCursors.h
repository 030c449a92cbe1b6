#pragma once

#include <QCursor>

enum class CursorShape : unsigned char;

// The cursor for a shape: the arrow, or the program's own hand cursor drawn from its artwork
// ("cursor-NAME.png" and "@2x", hot spots from cursors.txt), made once and kept. The arrow
// for a picture that is missing. User-interface thread only.
QCursor cursorFor(CursorShape);
