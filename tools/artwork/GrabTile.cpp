/*
 * Paints the band pixel by pixel. Each pixel starts in the base colour and takes a ridge colour
 * from its diagonal phase. The rows near the top and bottom edges then replace that colour with
 * light and dark tints.
 */
#include "GrabTile.h"

#include "PixelArt.h"

QImage drawGrabTile(const GrabTileColours& colours, int scale)
{
    QImage tile = blankImage(20 * scale, 5 * scale);
    int period = 4 * scale;
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            QColor colour = colours.base;
            // The phase is the same along each anti-diagonal, so the ridges slant. The width is
            // exactly five periods, so the right edge meets phase 0 again and tiles join. At scale
            // 1, pixels (0,0) and (3,1) both have phase 0 and are light.
            int phase = (x + y) % period;
            if (scale == 1) {
                if (phase == 0)
                    colour = colours.light;
                else if (phase == 1)
                    colour = colours.dark;
            } else {
                // Finer ridges: a one-pixel crest with a soft edge and a one-pixel trough.
                if (phase == 0)
                    colour = colours.light;
                else if (phase == 1 || phase == 7)
                    colour = mixColours(colours.light, colours.base, 0.5);
                else if (phase == 2)
                    colour = colours.dark;
                else if (phase == 3)
                    colour = mixColours(colours.dark, colours.base, 0.5);
            }
            // At scale 2, rows 0 and 1 mix 0.7 and 0.35 towards light, and rows 9 and 8 mix 0.8
            // and 0.4 towards dark.
            if (y < scale)
                colour = mixColours(colours.base, colours.light, y == 0 ? 0.7 : 0.35);
            if (y >= tile.height() - scale)
                colour = mixColours(colours.base, colours.dark, y == tile.height() - 1 ? 0.8 : 0.4);
            tile.setPixelColor(x, y, colour);
        }
    }
    return tile;
}
