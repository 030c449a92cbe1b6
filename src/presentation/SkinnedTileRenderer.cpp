/*
 * Passes each tile paint to a tile painter built once from the given resources and skin registry,
 * and returns the painter's result unchanged.
 */
#include "presentation/SkinnedTileRenderer.h"

SkinnedTileRenderer::SkinnedTileRenderer(const TileResources& resources, const SkinRegistry& skins)
    : m_painter(resources, skins)
{ }

TilePaintResult SkinnedTileRenderer::paint(DrawSurface& surface, int x, int y, int width, int height,
    const TileContent& content, const TileAppearance& appearance)
{
    return m_painter.paint(surface, x, y, width, height, content, appearance);
}
