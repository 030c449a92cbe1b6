#pragma once

#include "Artwork.h"

// The twelve tray frames (tray-0 .. tray-11) at 16 and 32 pixels.
ArtworkList trayArtwork();

// The program icon, nimbrel-16 .. nimbrel-256: fixed sizes, no doubled pictures.
ArtworkList programIcons();
