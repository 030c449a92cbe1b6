/*
 * Creates the built-in skin, deep-copies skins and keeps the brightened grab tile that shows the
 * alert glow. builtIn and copy each fill a new Skin field by field, and copy leaves out the bright
 * tile and the alert level. The bright tile is always made from the fresh grab tile, so replacing
 * that tile drops it until setAlertLevel builds it again.
 */
#include "presentation/Skin.h"

#include "core/Lock.h"
#include "gfx/Image.h"

#include <algorithm>
#include <mutex>

namespace {

// The top of the level range, used both for clamping and as the divisor of the lightness scale.
constexpr int MaximumAlertLevel = 14;
constexpr int DefaultBandHeight = 5;

constexpr Colour rgb(uint8_t red, uint8_t green, uint8_t blue)
{
    return { red, green, blue };
}

} // namespace

Skin::Skin() = default;
Skin::~Skin() = default;

SkinColours Skin::builtInColours(SkinSet set)
{
    if (set == SkinSet::Fresh) {
        return SkinColours {
            .basetop = rgb(116, 103, 196),
            .basebottom = rgb(94, 80, 176),
            .highlight = rgb(184, 176, 236),
            .shadow = rgb(50, 42, 96),
            .focushighlight = rgb(255, 240, 77),
            .focusshadow = rgb(255, 168, 0),
            .text = rgb(255, 255, 255),
            .focustext = rgb(255, 246, 142),
            .pressedtext = rgb(255, 234, 0),
            .viewedtext = rgb(172, 163, 229),
        };
    }
    return SkinColours {
        .basetop = rgb(156, 156, 156),
        .basebottom = rgb(142, 142, 142),
        .highlight = rgb(186, 186, 186),
        .shadow = rgb(98, 98, 98),
        .focushighlight = rgb(255, 240, 77),
        .focusshadow = rgb(255, 168, 0),
        .text = rgb(255, 255, 255),
        .focustext = rgb(255, 246, 142),
        .pressedtext = rgb(255, 234, 0),
        .viewedtext = rgb(193, 193, 193),
    };
}

std::unique_ptr<Skin> Skin::builtIn()
{
    auto skin = std::make_unique<Skin>();
    skin->m_title = "Default";
    skin->m_fresh = builtInColours(SkinSet::Fresh);
    skin->m_stale = builtInColours(SkinSet::Stale);
    skin->m_freshGrabTile = Image::fromArtwork("grabtile-fresh");
    skin->m_staleGrabTile = Image::fromArtwork("grabtile-stale");
    skin->takeHuesFromColours();
    return skin;
}

std::unique_ptr<Skin> Skin::copy() const
{
    auto skin = std::make_unique<Skin>();
    skin->m_name = m_name;
    skin->m_title = m_title;
    skin->m_fresh = m_fresh;
    skin->m_stale = m_stale;
    if (m_freshGrabTile)
        skin->m_freshGrabTile = m_freshGrabTile->copy();
    if (m_staleGrabTile)
        skin->m_staleGrabTile = m_staleGrabTile->copy();
    skin->m_baseHue = m_baseHue;
    skin->m_hueSetting = m_hueSetting;
    return skin;
}

void Skin::setGrabTile(SkinSet set, std::unique_ptr<Image> image)
{
    (set == SkinSet::Fresh ? m_freshGrabTile : m_staleGrabTile) = std::move(image);
    // The bright tile was made from the old fresh tile and would no longer match it.
    if (set == SkinSet::Fresh)
        m_brightGrabTile.reset();
}

int Skin::bandHeight(SkinSet set) const
{
    const Image* image = grabTile(set);
    // A tile that failed to decode still exists but is empty, and also gets the default height of
    // 5.
    return image && !image->isEmpty() ? image->size().height : DefaultBandHeight;
}

void Skin::setAlertLevel(int level)
{
    if (!m_freshGrabTile)
        return;
    level = std::clamp(level, 0, MaximumAlertLevel);
    // The fresh tile's lock is held while it is read into the bright tile.
    std::lock_guard guard(m_freshGrabTile->lock());
    if (!m_brightGrabTile)
        m_brightGrabTile = std::make_unique<Image>();
    m_brightGrabTile->copyFrom(*m_freshGrabTile);
    // Percent lightness is 80 + level*60/14 with integer division, so level 1 gives 84, level 7
    // gives 110 and level 14 gives 140.
    m_brightGrabTile->scaleLightness(level * 60 / MaximumAlertLevel + 80);
    m_alertLevel = level;
}

void Skin::takeHuesFromColours()
{
    // The hue is truncated to whole degrees. Both hues start equal, so the skin shows unrotated.
    m_baseHue = static_cast<int>(toHsl(m_fresh.basetop).hue);
    m_hueSetting = m_baseHue;
}
