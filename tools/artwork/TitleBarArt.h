#pragma once

#include "Artwork.h"

// The title bar's pictures: the help, minimize and exit buttons, the grip stripe and the wordmark.
ArtworkList titleBarArtwork();
