#pragma once

#include "Artwork.h"

// The tiles' shared indicator pictures: the stopwatch, the query and failed pages, the three
// activity strips, and the built-in skin's two grab tiles.
ArtworkList tileArtwork();
