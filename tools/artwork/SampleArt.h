#pragma once

#include "Artwork.h"

// The icons of the sample Tesks that tools/sample-server serves: a rounded square in the
// Tesk's own colour with a white sign (an anchor, rising bars, waves, a cloud with a bolt), so
// that the tiles of a first try show what each Tesk is about.
ArtworkList sampleTeskIcons();
