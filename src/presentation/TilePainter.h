#pragma once

#include "presentation/TileAppearance.h"

#include <memory>

class DrawSurface;
class SkinRegistry;
class TileContent;
class TileResources;

// Paints one Tesk tile: the skin's background and band, the icon and badge (or the unread
// count), the bevelled frame with its grip, the refresh activity strip and the visible part
// of the item list, or a status text when no item shows. Colours come from the skin
// registry's working copy; the Tesk's fresh flag picks its fresh or stale set.
//
// Used on the user-interface thread. The resources and the registry must outlive the painter.
class TilePainter
{
public:
    TilePainter(const TileResources&, const SkinRegistry&);
    ~TilePainter();

    // Paints the tile's rectangle (x, y, width, height) of the surface. The surface's text
    // colour and font are left changed, its clipping removed.
    TilePaintResult paint(
        DrawSurface&, int x, int y, int width, int height, const TileContent&, const TileAppearance&) const;

    // The left edge of the item area, relative to the tile: it moves right of the shown slots.
    static int itemsLeft(int height, const TileAppearance&);

private:
    class Backgrounds;
    class TextSizes;

    const TileResources& m_resources;
    const SkinRegistry& m_skins;
    // The gradient and band of the last few tile sizes and skins: most tiles share one.
    std::unique_ptr<Backgrounds> m_backgrounds;
    // The sizes of the short texts each paint places (the unread count).
    std::unique_ptr<TextSizes> m_textSizes;
};
