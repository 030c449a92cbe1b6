/*
 * Loads the six indicator pictures by artwork name and makes the normal and bold item fonts once.
 * The destructor is defaulted here, where Image and Font are complete types.
 */
#include "presentation/TileResources.h"

#include "gfx/Font.h"
#include "gfx/Image.h"

TileResources::TileResources()
    : m_stopwatch(Image::fromArtwork("tile-stopwatch"))
    , m_queryPage(Image::fromArtwork("tile-query-page"))
    , m_failedPage(Image::fromArtwork("tile-failed-page"))
    , m_greyStrip(Image::fromArtwork("activity-grey"))
    , m_greenStrip(Image::fromArtwork("activity-green"))
    , m_orangeStrip(Image::fromArtwork("activity-orange"))
    , m_normalFont(std::make_unique<Font>("Verdana", 8))
    , m_boldFont(std::make_unique<Font>("Verdana", 8, FontWeight::Bold))
{ }

TileResources::~TileResources() = default;
