#pragma once

#include "Artwork.h"

// The side bar's pictures: the logo, the refresh animation strip and the two connection pictures.
ArtworkList sideBarArtwork();
