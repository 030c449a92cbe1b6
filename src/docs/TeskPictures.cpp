/*
 * Holds a Tesk's two tile icon slots and its banner, and answers their tooltip texts.
 * setIconOverride sorts a value into an image load, a fallback to the file's icon or clearing, or
 * a literal text. It then resets the tile's blank flag as needed and repaints the owner.
 * Alternative texts sit behind their own mutex; infoText falls back to the owner's title or to
 * item counts taken under the item lock.
 */
#include "docs/TeskPictures.h"

#include "core/Lock.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "docs/TileView.h"
#include "text/TextHelpers.h"

#include <cstdio>

namespace {

// Only the text is lower-cased, so the pattern must already be lower case.
bool containsLowered(std::string_view text, std::string_view pattern)
{
    return lowerCased(text).find(pattern) != std::string::npos;
}

// Image addresses today are mostly served over HTTPS, so both schemes count.
bool isImageUrl(std::string_view value)
{
    return value.size() > 4 && (containsLowered(value, "http://") || containsLowered(value, "https://"));
}

}

TeskPictures::TeskPictures(TeskDocument& owner)
    : m_owner(owner)
    , m_slotA(owner, IconSlotId::A)
    , m_slotB(owner, IconSlotId::B)
    , m_banner(owner)
{ }

void TeskPictures::setIconOverride(IconSlotId which, std::optional<std::string_view> value)
{
    // The tile may be null. Its blank flag is cleared first, so that only a blank literal text
    // sets it again.
    TileView* tile = m_owner.tile();
    if (tile)
        tile->setSlotBlanked(which, false);
    IconSlot& slot = iconSlot(which);
    if (value && isImageUrl(*value)) {
        slot.loadUrl(*value);
    } else if (!value || value->empty()) {
        // None or empty falls back: slot A loads the owner's icon URL if it has one, and otherwise
        // the slot is cleared.
        std::optional<std::string> icon = which == IconSlotId::A ? m_owner.iconUrl() : std::nullopt;
        if (icon)
            slot.loadUrl(*icon);
        else
            slot.clear();
    } else {
        slot.setText(*value);
        // A text that isBlank judges blank also blanks the slot on the tile.
        if (tile && isBlank(*value))
            tile->setSlotBlanked(which, true);
    }
    m_owner.repaint();
}

std::string TeskPictures::overrideText(IconSlotId which) const
{
    const IconSlot& slot = iconSlot(which);
    if (std::optional<std::string> url = slot.url())
        return *url;
    return slot.text().value_or(std::string());
}

void TeskPictures::setAltText(IconSlotId which, std::optional<std::string_view> text)
{
    std::lock_guard guard(m_altTextLock);
    std::optional<std::string>& alt = which == IconSlotId::A ? m_altTextA : m_altTextB;
    alt = text ? std::optional<std::string>(*text) : std::nullopt;
}

std::string TeskPictures::infoText(IconSlotId which) const
{
    {
        std::lock_guard guard(m_altTextLock);
        const std::optional<std::string>& alt = which == IconSlotId::A ? m_altTextA : m_altTextB;
        if (alt)
            return *alt;
    }
    if (which == IconSlotId::A)
        return m_owner.title();
    // The total counts hidden items, while unvisited skips them. For example, 5 items of which 2
    // are hidden and 1 visible one is visited give "5 items [2 unvisited]".
    int count = 0;
    int unvisited = 0;
    {
        std::lock_guard guard(m_owner.itemLock());
        for (TeskItem* item : m_owner.visibleItems().snapshot()) {
            ++count;
            if (!item->hidden() && !item->visited())
                ++unvisited;
        }
    }
    // 64 bytes hold the fixed words plus two ints of up to 11 characters each.
    char text[64];
    std::snprintf(text, sizeof text, "%d items [%d unvisited]", count, unvisited);
    return text;
}
