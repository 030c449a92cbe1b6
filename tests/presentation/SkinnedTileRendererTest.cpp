/*
 * Checks that SkinnedTileRenderer takes the skin from the registry at each paint, not when it was
 * made. A tile is painted before and after a flat Plum skin is appended and selected, and the
 * sample from the tile's middle must change to Plum.
 */
#include "presentation/SkinnedTileRenderer.h"

#include "gfx/Image.h"
#include "gfx/TestCanvas.h"
#include "presentation/FakeTileContent.h"
#include "presentation/Skin.h"
#include "presentation/SkinRegistry.h"
#include "presentation/TileResources.h"

#include <gtest/gtest.h>

namespace {

constexpr Colour Background { 1, 2, 3 };
constexpr Colour Plum = Colour::fromRgb(0x802060);

// A skin of one flat colour and no band, so that the middle of a tile shows it plainly.
std::unique_ptr<Skin> flatSkin(Colour colour)
{
    // Starts from the built-in skin, gives both sets one flat base colour top and bottom, and
    // removes their bands.
    auto skin = Skin::builtIn();
    skin->setName("flat");
    skin->setTitle("Flat");
    for (SkinSet set : { SkinSet::Fresh, SkinSet::Stale }) {
        skin->colours(set).basetop = colour;
        skin->colours(set).basebottom = colour;
        skin->setGrabTile(set, nullptr);
    }
    return skin;
}

// Paints a 104 by 56 tile with a view height of 43 over a Background fill, and samples point (70,
// 36) inside it.
Colour middleOfPaintedTile(TileRenderer& renderer, const FakeTileContent& content)
{
    TileAppearance appearance;
    appearance.viewHeight = 43;
    TestCanvas canvas(104, 56, Background);
    canvas.paint([&](DrawSurface& surface) { renderer.paint(surface, 0, 0, 104, 56, content, appearance); });
    return canvas.at(70, 36);
}

} // namespace

TEST(SkinnedTileRenderer, PaintsInTheSkinSelectedAfterItWasMade)
{
    TileResources resources;
    SkinRegistry skins { SkinLoader("/nonexistent", nullptr), nullptr };
    SkinnedTileRenderer renderer(resources, skins);
    FakeTileContent content;
    // The loading and empty texts are cleared so that nothing but the skin's fill is drawn at the
    // sampled point.
    content.loading = "";
    content.empty = "";

    Colour before = middleOfPaintedTile(renderer, content);
    EXPECT_NE(before, Background);
    EXPECT_NE(before, Plum);

    // append returns the new skin's index, which selectSkin takes. No new renderer is made.
    ASSERT_TRUE(skins.selectSkin(skins.append(flatSkin(Plum))));
    EXPECT_EQ(middleOfPaintedTile(renderer, content), Plum);
}
