#pragma once

#include "docs/Forward.h"
#include "docs/ItemTexts.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class ItemClickHandler;

// How a delivered item relates to a known one.
enum class ItemMatch {
    Different,
    SameIid, // both carry the same non-empty iid
    SameTitle, // neither carries an iid, and the titles are equal
};

// One headline of a Tesk, in its document's visible or removed list. The texts are read and
// changed under the owner's item lock (TeskDocument::itemLock); the getters answer copies.
class TeskItem
{
public:
    enum StateBit : uint32_t { Visited = 1, Removed = 2, Hidden = 4 };

    // A new item created now; producers mark it fresh before handing it to addItem.
    explicit TeskItem(TeskDocument& owner);
    TeskItem(TeskDocument& owner, uint32_t creation);
    ~TeskItem();
    TeskItem(const TeskItem&) = delete;
    TeskItem& operator=(const TeskItem&) = delete;

    TeskDocument& owner() const { return m_owner; }

    // Decodes entities, strips tags and collapses white space; alerts when the new title
    // matches a keyword the old one did not.
    void setTitle(std::string_view);
    // A title already cleaned as setTitle cleans it (a second decoding would change "&amp;lt;").
    void setCleanedTitle(std::string_view);
    // A title restored from the preferences file: stored as it stands, no keyword test.
    void setTitleAsRead(std::string_view);
    std::optional<std::string> title() const;
    void setLink(std::string_view);
    std::optional<std::string> link() const;
    void setIid(std::string_view);
    std::optional<std::string> iid() const;
    void setExtra(std::string_view);
    std::optional<std::string> extra() const;
    void setNote(std::string_view);
    std::optional<std::string> note() const;
    bool hasNote() const;
    // A delivered item's link, note and extra in one go, after its title and iid. A text that the
    // known item it will merge with holds the same keeps that item's packed form, so that a
    // refresh of unchanged items packs nothing again.
    void setDeliveredTexts(
        std::string_view link, std::optional<std::string_view> note, std::optional<std::string_view> extra);

    bool alerting() const { return m_alerting; }
    // Setting true also makes the owner alert.
    void setAlerting(bool);
    bool visited() const { return m_state & Visited; }
    void setVisited(bool);
    bool hidden() const { return m_state & Hidden; }
    void setHidden(bool);
    bool removed() const { return m_state & Removed; }
    void setRemoved(bool);
    uint32_t state() const { return m_state; }
    void setState(uint32_t state) { m_state = state; }
    bool canPurge() const { return m_canPurge; }
    void setCanPurge(bool canPurge) { m_canPurge = canPurge; }
    bool fresh() const { return m_fresh; }
    void setFresh(bool fresh) { m_fresh = fresh; }
    uint32_t creation() const { return m_creation; }
    void setCreation(uint32_t creation) { m_creation = creation; }

    // The title's size in pixels, measured by the tile in the font alerting calls for; invalid
    // after the title or the alerting flag changed.
    struct Size
    {
        int width { 0 };
        int height { 0 };
    };
    Size size() const { return m_size; }
    bool sizeValid() const { return m_sizeValid; }
    void setSize(Size size)
    {
        m_size = size;
        m_sizeValid = true;
    }

    // The script's object for this item; cleared by the script host when that object goes.
    ItemClickHandler* scriptItem() const { return m_scriptItem; }
    void setScriptItem(ItemClickHandler*);

    // The user clicked the item: opens its link, or asks the script's onClick.
    void activate();

    // Whether the other item is this one delivered again: by a same non-empty iid, or, when
    // neither has an iid, by an equal title. The other item belongs to the same document, or to
    // no list yet.
    ItemMatch compare(const TeskItem& other) const;
    // Takes over what a newly delivered copy of this item brings.
    void mergeFrom(const TeskItem& other);

    // The item's place in its owner's ItemList, kept by the list under the item lock.
    struct ListPlace
    {
        uint32_t position { 0 };
        uint32_t keyHash { 0 }; // of the key it is indexed under
        bool listed { false };
        bool removedSide { false };
        enum class Key : uint8_t { None, Iid, Title } key { Key::None };
    };

private:
    // Reads and writes an item's record without marking the preferences changed.
    friend class TeskStateCodec;
    // Indexes items by their iid and title.
    friend class ItemList;

    enum class KeywordTest { No, Yes };
    // compare, with the item lock held by the caller.
    ItemMatch compareLocked(const TeskItem& other) const;
    void storeTitle(std::string_view, KeywordTest);
    // Tells the owner's item list that the iid or title changed; the item lock is held.
    void keysChanged() const;
    // Alerts when the new title matches a keyword the old one did not.
    void testKeywords(std::optional<std::string_view> oldTitle, std::string_view newTitle);
    std::optional<std::string> text(ItemTexts::Field) const;
    // The dictionary a new text of the field packs with; a note or extra may make the owner's.
    std::string_view packingDictionary(ItemTexts::Field, std::string_view text) const;
    void setText(ItemTexts::Field, std::string_view);
    void markChanged();
    void setStateBit(uint32_t bit, bool on);
    bool hasIid() const { return m_texts.has(ItemTexts::Iid) && !m_texts.view(ItemTexts::Iid)->empty(); }

    TeskDocument& m_owner;
    ItemClickHandler* m_scriptItem { nullptr };
    ItemTexts m_texts;
    std::atomic<uint32_t> m_state { 0 };
    std::atomic<uint32_t> m_creation { 0 };
    std::atomic<bool> m_alerting { false };
    std::atomic<bool> m_canPurge { true };
    std::atomic<bool> m_fresh { false };
    std::atomic<bool> m_sizeValid { false };
    Size m_size;
    ListPlace m_place;
};
