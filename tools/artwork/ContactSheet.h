#pragma once

#include "Artwork.h"

#include <QImage>
#include <QRegularExpression>

// A sheet to look at the artwork with: every picture at 1x and at 2x, enlarged without smoothing,
// on the title bar's grey, on the built-in skin's purple and on a dark panel.
// `backgrounds` (1 to 3) limits the backgrounds to the first ones.
QImage drawContactSheet(
    const ArtworkList& artwork, int zoom, const QRegularExpression& only, int backgrounds);
