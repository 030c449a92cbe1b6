#pragma once

#include "core/Lock.h"
#include "docs/Forward.h"
#include "docs/ItemSequence.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The items of one Tesk: the visible list in display order and the removed list, owning every
// item in either. An index from iid and from title finds the first known item a delivered one
// matches (the visible list first, then the removed list, each in order) without walking the
// lists, so adding and merging stay constant time on average however many items a Tesk holds.
//
// Everything here is guarded by the item lock, which is re-entrant and also the visible list's
// lock; it is taken before the removed list's own lock. Items tell their list when their iid or
// title changes (keysChanged), so that the index follows renames. Each item keeps its own place
// (list, position, key), so that an item costs the list a pointer in a list and one or two in
// the index, which only points at items the lists own.
class ItemList
{
public:
    ItemList() = default;
    ~ItemList();
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;

    // The re-entrant lock over both lists, the index and every item's texts.
    Lock& itemLock() const { return m_itemLock; }
    const ItemSequence& visible() const { return m_visible; }
    const ItemSequence& removed() const { return m_removed; }

    // The first known item that the delivered one is the same item as, or null.
    struct Match
    {
        TeskItem* item { nullptr };
        int visibleIndex { -1 }; // -1 for an item of the removed list
    };
    Match firstMatch(const TeskItem& delivered) const;

    // Places a new item: in the removed list when its removed bit is set (answer -1), else before
    // `position`, or last when the position is negative or not below the count. Answers the
    // visible index it took.
    int place(std::unique_ptr<TeskItem>, int position);
    // Appends a restored item to the list its removed bit names.
    void restore(std::unique_ptr<TeskItem>);
    // Takes visible item `index` out: deleted, or with its removed bit set appended to the
    // removed list. Answers whether the index named an item.
    bool removeVisible(uint32_t index, bool permanently);
    // Every item deleted, or every visible item moved to the removed list from the first on.
    void clear(bool permanently);

    enum class PurgeRequest { None, KeepRemoved, Permanently };
    // After a successful refresh: the requested purge of items that can purge and are not fresh,
    // then ageing by `days` (0 keeps every item), then every remaining item stops being fresh.
    // Answers whether an item moved or went.
    bool purge(PurgeRequest, uint32_t now, uint32_t days);

    // The item's iid or title changed; nothing for an item of no list.
    void keysChanged(const TeskItem&);

    uint32_t size() const { return m_count; }

    // The dictionary the items' texts are packed with (TextPacker); empty until the first
    // description or extra long enough to pack comes. Then the item's link and that text (at
    // most a kilobyte) make it, and it never changes, as every packed text depends on it. Items
    // of one feed share words, phrases and the start of their links, which makes their texts
    // pack to about half of what each would alone. Any thread.
    std::string_view packingDictionary() const;
    std::string_view packingDictionary(
        std::optional<std::string_view> link, std::optional<std::string_view> text);

private:
    enum class Side : uint8_t { Visible, Removed };
    using Items = std::vector<std::unique_ptr<TeskItem>>;

    // Lists the item at `position` of the side's list and indexes it.
    void adopt(std::unique_ptr<TeskItem>, Side, uint32_t position);
    // Deletes an item taken out of its list.
    void erase(std::unique_ptr<TeskItem>);
    void moveToRemoved(std::unique_ptr<TeskItem>);
    // Positions from `first` on, after the list changed there.
    void renumber(Side, uint32_t first);
    // Both lists replaced by the kept items, in order.
    void rebuild(Items visible, Items removed);
    Items& list(Side side) { return side == Side::Visible ? m_visible.m_items : m_removed.m_items; }

    // The index: an open-addressing table of the items that have a key (an iid, or without one
    // a title), each placed from the hash of its key, probed linearly. Items remember their key
    // kind and hash, so the table holds bare pointers.
    void addToIndex(TeskItem&);
    void dropFromIndex(TeskItem&);
    // A table with room for `count` items, holding every item of both lists.
    void reindex(uint32_t count);
    void insertSlot(TeskItem*);
    uint32_t home(uint32_t hash) const { return hash & (m_capacity - 1); }

    mutable Lock m_itemLock;
    mutable Lock m_removedLock;
    ItemSequence m_visible { m_itemLock };
    ItemSequence m_removed { m_removedLock };
    uint32_t m_count { 0 };
    std::unique_ptr<TeskItem*[]> m_slots;
    uint32_t m_capacity { 0 }; // a power of two, or 0 before the first keyed item
    uint32_t m_indexed { 0 };
    std::atomic<const std::string*> m_dictionary { nullptr };
};
