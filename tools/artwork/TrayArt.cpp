/*
 * Builds the twelve tray animation frames at scales 1 and 2, and the program icon at six fixed
 * sizes with no doubled picture.
 */
#include "TrayArt.h"

#include "Emblem.h"

ArtworkList trayArtwork()
{
    ArtworkList frames;
    for (int frame = 0; frame < 12; ++frame)
        frames.push_back({ QString("tray-%1").arg(frame), drawTrayFrame(frame, 1), drawTrayFrame(frame, 2) });
    return frames;
}

ArtworkList programIcons()
{
    ArtworkList icons;
    for (int size : { 16, 32, 48, 64, 128, 256 })
        icons.push_back({ QString("nimbrel-%1").arg(size), drawEmblem(size), QImage() });
    return icons;
}
