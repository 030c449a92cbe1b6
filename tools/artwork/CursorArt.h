#pragma once

#include "Artwork.h"

#include <QPoint>

#include <vector>

// The six hand cursors on 32 x 32 canvases (64 x 64 doubled), with their hot spots in 1x pixels.
struct CursorArtwork
{
    Artwork picture;
    QPoint hotSpot;
};

std::vector<CursorArtwork> cursorArtwork();
