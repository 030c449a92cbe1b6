#pragma once

#include "Artwork.h"

// For the contact sheet: the title bar and the side bar painted with the pictures as the program
// paints them, to judge the pictures where they will be seen, and the tray frames in a row.
ArtworkList barPreviews(const ArtworkList& pictures);
