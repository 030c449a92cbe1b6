#pragma once

#include "presentation/TileRenderer.h"

class TileResources;

// A tile drawn without a skin: a white face with a grey title band and a black frame, the
// item titles in the item fonts (alerting ones bold, visited ones grey) and the status text
// when no item shows. The program uses it until a skinned renderer is given.
class PlainTileRenderer final : public TileRenderer
{
public:
    explicit PlainTileRenderer(const TileResources&);

    TilePaintResult paint(DrawSurface&, int x, int y, int width, int height, const TileContent&,
        const TileAppearance&) override;

private:
    const TileResources& m_resources;
};
