#pragma once

#include "presentation/TilePainter.h"
#include "presentation/TileRenderer.h"

// The program's tile renderer: the tiles paint through the tile painter in the colours of the
// skin registry's working copy. The resources and the registry must outlive it.
class SkinnedTileRenderer final : public TileRenderer
{
public:
    SkinnedTileRenderer(const TileResources&, const SkinRegistry&);

    TilePaintResult paint(DrawSurface&, int x, int y, int width, int height, const TileContent&,
        const TileAppearance&) override;

private:
    TilePainter m_painter;
};
