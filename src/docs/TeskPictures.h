#pragma once

#include "docs/Forward.h"
#include "docs/IconSlot.h"
#include "docs/TeskBanner.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The pictures of a Tesk: the tile's two icon slots with the alternative texts of their
// tooltips, and the setup window's banner. Any thread.
class TeskPictures
{
public:
    explicit TeskPictures(TeskDocument& owner);
    TeskPictures(const TeskPictures&) = delete;
    TeskPictures& operator=(const TeskPictures&) = delete;

    IconSlot& iconSlot(IconSlotId which) { return which == IconSlotId::A ? m_slotA : m_slotB; }
    const IconSlot& iconSlot(IconSlotId which) const { return which == IconSlotId::A ? m_slotA : m_slotB; }
    TeskBanner& banner() { return m_banner; }
    const TeskBanner& banner() const { return m_banner; }

    // An image URL (over 4 characters, holding "http://" or "https://"), a text, or none/empty
    // for the file's icon (slot A) or nothing (slot B).
    void setIconOverride(IconSlotId, std::optional<std::string_view> value);
    // The slot's URL, else its text, else the empty text.
    std::string overrideText(IconSlotId) const;
    void setAltText(IconSlotId, std::optional<std::string_view>);
    // Slot A: its alternative text, else the title. Slot B: its alternative text, else
    // "n items [m unvisited]".
    std::string infoText(IconSlotId) const;

private:
    TeskDocument& m_owner;
    IconSlot m_slotA;
    IconSlot m_slotB;
    // Declared last, so that its download is cancelled first.
    TeskBanner m_banner;
    mutable std::mutex m_altTextLock;
    std::optional<std::string> m_altTextA;
    std::optional<std::string> m_altTextB;
};
