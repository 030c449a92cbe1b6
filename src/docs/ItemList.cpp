/*
 * Keeps a Tesk's items in two owning vectors, visible and removed, and indexes the keyed ones in
 * an open-addressing hash table with linear probing and backward-shift deletion. Each change takes
 * the item lock and then the removed list's lock. Each item carries its place (side, position, key
 * kind, key hash), which adopt, renumber and moveToRemoved keep current and which the index reads
 * instead of storing keys. Deletions go through erase, and bulk changes first empty the lists,
 * because a dying item's destructor can call back into the list.
 */
#include "docs/ItemList.h"

#include "docs/TeskItem.h"
#include "docs/TextPacker.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

using Key = TeskItem::ListPlace::Key;

// Items are deleted first, then the dictionary string that the atomic pointer owns.
ItemList::~ItemList()
{
    clear(true);
    delete m_dictionary.load();
}

std::string_view ItemList::packingDictionary() const
{
    // Acquire pairs with the successful compare-exchange, so a reader that sees the pointer also
    // sees the string's contents.
    const std::string* current = m_dictionary.load(std::memory_order_acquire);
    return current ? std::string_view(*current) : std::string_view();
}

std::string_view ItemList::packingDictionary(
    std::optional<std::string_view> link, std::optional<std::string_view> text)
{
    const std::string* current = m_dictionary.load(std::memory_order_acquire);
    if (current)
        return *current;
    // A missing or too short text makes no dictionary yet; a later, longer one may.
    if (!text || text->size() < TextPacker::minimumSize)
        return {};
    std::string candidate;
    if (link) {
        candidate = *link;
        candidate += '\n';
    }
    candidate += *text;
    // For example a 40-byte link and a 2000-byte text give 41 + 2000 bytes, cut to 1024: the link,
    // the newline and the first 983 bytes of text.
    candidate.resize(std::min<size_t>(candidate.size(), 1024));
    auto made = std::make_unique<std::string>(std::move(candidate));
    // On failure compare_exchange loads the winner into current, and made deletes the unused
    // candidate.
    if (m_dictionary.compare_exchange_strong(current, made.get(), std::memory_order_acq_rel))
        return *made.release();
    // Another thread made it first.
    return *current;
}

void ItemList::insertSlot(TeskItem* item)
{
    // The mask works because the capacity is a power of two, and the probe ends because the table
    // is never more than three quarters full.
    const uint32_t mask = m_capacity - 1;
    uint32_t at = home(item->m_place.keyHash);
    while (m_slots[at])
        at = (at + 1) & mask;
    m_slots[at] = item;
}

void ItemList::reindex(uint32_t count)
{
    // For example count 7: 8 slots hold 6, too few, so 16, which hold 12. Count 0 still gives 8
    // slots.
    uint32_t capacity = 8;
    // At most three quarters full.
    while (capacity - capacity / 4 < count)
        capacity *= 2;
    m_slots = std::make_unique<TeskItem*[]>(capacity);
    m_capacity = capacity;
    // Recounted from the lists, so it matches what the new table holds.
    m_indexed = 0;
    for (const ItemSequence* side : { &m_visible, &m_removed }) {
        for (const std::unique_ptr<TeskItem>& item : side->m_items) {
            if (item->m_place.key != Key::None) {
                insertSlot(item.get());
                ++m_indexed;
            }
        }
    }
}

void ItemList::addToIndex(TeskItem& item)
{
    const ItemTexts& texts = item.m_texts;
    Key key = Key::None;
    uint32_t hash = 0;
    // An iid takes precedence over a title; an item with neither stays out of the index.
    if (item.hasIid()) {
        key = Key::Iid;
        hash = texts.keyHash(ItemTexts::Iid);
    } else if (texts.has(ItemTexts::Title)) {
        key = Key::Title;
        hash = texts.keyHash(ItemTexts::Title);
    }
    // Unkeyed while the table grows, so that reindex, which takes every keyed item of the
    // lists, does not place it as well.
    item.m_place.key = Key::None;
    if (key == Key::None)
        return;
    // With capacity 0 any keyed item grows the table to 8; a table of 8 holds 6, so the seventh
    // grows it to 16.
    if (m_indexed + 1 > m_capacity - m_capacity / 4)
        reindex(m_indexed + 1);
    item.m_place.key = key;
    item.m_place.keyHash = hash;
    insertSlot(&item);
    ++m_indexed;
}

void ItemList::dropFromIndex(TeskItem& item)
{
    if (item.m_place.key == Key::None)
        return;
    // Only the kind is cleared; keyHash is kept, as the probe below needs it.
    item.m_place.key = Key::None;
    const uint32_t mask = m_capacity - 1;
    uint32_t at = home(item.m_place.keyHash);
    while (m_slots[at] && m_slots[at] != &item)
        at = (at + 1) & mask;
    if (!m_slots[at])
        return;
    --m_indexed;
    // Backward shift: later entries of the run move up into the gap unless their home lies
    // after it, so that every entry stays reachable from its home without tombstones.
    uint32_t gap = at;
    for (uint32_t next = (gap + 1) & mask; m_slots[next]; next = (next + 1) & mask) {
        const uint32_t wanted = home(m_slots[next]->m_place.keyHash);
        const bool staysBehind
            = gap <= next ? (gap < wanted && wanted <= next) : (gap < wanted || wanted <= next);
        if (staysBehind)
            continue;
        m_slots[gap] = m_slots[next];
        gap = next;
    }
    m_slots[gap] = nullptr;
}

void ItemList::adopt(std::unique_ptr<TeskItem> item, Side side, uint32_t position)
{
    TeskItem::ListPlace& place = item->m_place;
    place.listed = true;
    place.removedSide = side == Side::Removed;
    place.position = position;
    // Indexed before it joins the vector, so a reindex during addToIndex cannot place it a second
    // time.
    addToIndex(*item);
    ++m_count;
    Items& target = list(side);
    // Later entries keep their old positions; callers inserting mid-list renumber from position +
    // 1.
    target.insert(target.begin() + position, std::move(item));
}

void ItemList::erase(std::unique_ptr<TeskItem> item)
{
    if (!item || !item->m_place.listed)
        return;
    // Index and count are updated before the delete, so a destructor that calls back finds them
    // consistent.
    dropFromIndex(*item);
    item->m_place.listed = false;
    --m_count;
    // Its destructor tells the script side, which may ask the list again.
    item.reset();
}

void ItemList::renumber(Side side, uint32_t first)
{
    const Items& target = list(side);
    for (size_t i = first; i < target.size(); ++i) {
        TeskItem::ListPlace& place = target[i]->m_place;
        place.removedSide = side == Side::Removed;
        place.position = static_cast<uint32_t>(i);
    }
}

ItemList::Match ItemList::firstMatch(const TeskItem& delivered) const
{
    std::lock_guard guard(itemLock());
    Key key = Key::None;
    uint32_t hash = 0;
    if (delivered.hasIid()) {
        key = Key::Iid;
        hash = delivered.m_texts.keyHash(ItemTexts::Iid);
    } else if (delivered.m_texts.has(ItemTexts::Title)) {
        // Without an iid only an equal title makes two items the same.
        key = Key::Title;
        hash = delivered.m_texts.keyHash(ItemTexts::Title);
    }
    if (key == Key::None || !m_capacity)
        return {};
    const TeskItem* best = nullptr;
    const uint32_t mask = m_capacity - 1;
    // Walks the probe run from the key's home to the next empty slot; items of another key kind or
    // hash sharing the run are skipped.
    for (uint32_t at = home(hash); m_slots[at]; at = (at + 1) & mask) {
        const TeskItem* known = m_slots[at];
        const TeskItem::ListPlace& place = known->m_place;
        if (place.key != key || place.keyHash != hash
            || known->compareLocked(delivered) == ItemMatch::Different)
            continue;
        // false sorts before true, so a visible match beats any removed one: visible 5 against
        // removed 0 compares (false, 5) with (true, 0) and keeps visible 5.
        if (!best
            || std::pair(place.removedSide, place.position)
                < std::pair(best->m_place.removedSide, best->m_place.position))
            best = known;
    }
    if (!best)
        return {};
    return { const_cast<TeskItem*>(best),
        best->m_place.removedSide ? -1 : static_cast<int>(best->m_place.position) };
}

int ItemList::place(std::unique_ptr<TeskItem> item, int position)
{
    if (!item)
        return -1;
    std::lock_guard guard(itemLock());
    // The item lock before the removed list's lock, the order each method here that takes both
    // uses.
    std::lock_guard removedGuard(m_removed.lock());
    if (item->removed()) {
        adopt(std::move(item), Side::Removed, static_cast<uint32_t>(m_removed.m_items.size()));
        return -1;
    }
    const auto count = static_cast<uint32_t>(m_visible.m_items.size());
    if (position < 0 || static_cast<uint32_t>(position) >= count) {
        adopt(std::move(item), Side::Visible, count);
        return static_cast<int>(count);
    }
    const auto at = static_cast<uint32_t>(position);
    adopt(std::move(item), Side::Visible, at);
    // For example with 5 items and position 2 the new item takes 2, and the old items 2 to 4
    // become 3 to 5.
    renumber(Side::Visible, at + 1);
    return position;
}

void ItemList::restore(std::unique_ptr<TeskItem> item)
{
    if (!item)
        return;
    std::lock_guard guard(itemLock());
    std::lock_guard removedGuard(m_removed.lock());
    const Side side = item->removed() ? Side::Removed : Side::Visible;
    adopt(std::move(item), side, static_cast<uint32_t>(list(side).size()));
}

void ItemList::moveToRemoved(std::unique_ptr<TeskItem> item)
{
    // Its key and index slot stay; only the side and position change, and m_count is unchanged.
    item->setRemoved(true);
    item->m_place.removedSide = true;
    item->m_place.position = static_cast<uint32_t>(m_removed.m_items.size());
    m_removed.m_items.push_back(std::move(item));
}

bool ItemList::removeVisible(uint32_t index, bool permanently)
{
    std::lock_guard guard(itemLock());
    std::lock_guard removedGuard(m_removed.lock());
    Items& visible = m_visible.m_items;
    if (index >= visible.size())
        return false;
    std::unique_ptr<TeskItem> item = std::move(visible[index]);
    visible.erase(visible.begin() + index);
    // Items after it moved up one, so their positions are renumbered from index.
    renumber(Side::Visible, index);
    if (permanently)
        erase(std::move(item));
    else
        moveToRemoved(std::move(item));
    return true;
}

void ItemList::clear(bool permanently)
{
    std::lock_guard guard(itemLock());
    std::lock_guard removedGuard(m_removed.lock());
    Items visible = std::exchange(m_visible.m_items, {});
    if (permanently) {
        // Both lists are empty before the first item goes, as its destructor may ask them.
        Items removed = std::exchange(m_removed.m_items, {});
        for (std::unique_ptr<TeskItem>& item : visible)
            erase(std::move(item));
        for (std::unique_ptr<TeskItem>& item : removed)
            erase(std::move(item));
        return;
    }
    // Appended after the items the removed list already holds, in visible order.
    for (std::unique_ptr<TeskItem>& item : visible)
        moveToRemoved(std::move(item));
}

void ItemList::rebuild(Items visible, Items removed)
{
    m_visible.m_items = std::move(visible);
    m_removed.m_items = std::move(removed);
    // Both sides are numbered from scratch, since kept items closed up and moved items joined the
    // removed list.
    renumber(Side::Visible, 0);
    renumber(Side::Removed, 0);
    // The index is made again at the size the items need now: a purge may have halved them.
    reindex(m_indexed);
}

namespace {

using OwnedItems = std::vector<std::unique_ptr<TeskItem>>;

// The purge a script asked for, over the lists' items; erase deletes an item for good.
template <typename Erase>
void purgeRequested(ItemList::PurgeRequest request, OwnedItems& visible, OwnedItems& removed, Erase erase)
{
    // An item still marked fresh is spared, whatever canPurge says.
    auto purgeable = [](const TeskItem& item) { return item.canPurge() && !item.fresh(); };
    const bool permanently = request == ItemList::PurgeRequest::Permanently;
    OwnedItems keptVisible;
    for (std::unique_ptr<TeskItem>& item : visible) {
        if (!purgeable(*item)) {
            keptVisible.push_back(std::move(item));
        } else if (permanently) {
            erase(std::move(item));
        } else {
            item->setRemoved(true);
            removed.push_back(std::move(item));
        }
    }
    visible = std::move(keptVisible);
    // KeepRemoved stops here, leaving the removed list, with the items just moved to it, as it is.
    if (!permanently)
        return;
    OwnedItems keptRemoved;
    for (std::unique_ptr<TeskItem>& item : removed) {
        if (purgeable(*item))
            erase(std::move(item));
        else
            keptRemoved.push_back(std::move(item));
    }
    removed = std::move(keptRemoved);
}

// Items not delivered for `days` days leave the visible list, and go for good from the removed
// list; 0 days switches ageing off.
template <typename Erase>
bool age(uint32_t now, uint32_t days, OwnedItems& visible, OwnedItems& removed, Erase erase)
{
    if (days == 0)
        return false;
    bool changed = false;
    // Computed in 64 bits, as days times 86400 overflows 32 bits above 49710 days. For example 7
    // days gives 604800 seconds, and an item created 8 days (691200 seconds) earlier is aged.
    const int64_t limit = int64_t(days) * 86400;
    auto aged
        = [&](const TeskItem& item) { return std::llabs(int64_t(now) - int64_t(item.creation())) > limit; };
    OwnedItems keptVisible;
    for (std::unique_ptr<TeskItem>& item : visible) {
        if (aged(*item)) {
            item->setRemoved(true);
            removed.push_back(std::move(item));
            changed = true;
        } else {
            keptVisible.push_back(std::move(item));
        }
    }
    visible = std::move(keptVisible);
    OwnedItems keptRemoved;
    for (std::unique_ptr<TeskItem>& item : removed) {
        if (aged(*item)) {
            erase(std::move(item));
            changed = true;
        } else {
            keptRemoved.push_back(std::move(item));
        }
    }
    removed = std::move(keptRemoved);
    return changed;
}

}

bool ItemList::purge(PurgeRequest request, uint32_t now, uint32_t days)
{
    std::lock_guard guard(itemLock());
    std::lock_guard removedGuard(m_removed.lock());
    bool changed = false;
    // The lists are empty while the items are sorted out, as a deleted item's destructor may ask
    // them; they take the kept items back in rebuild.
    Items visible = std::exchange(m_visible.m_items, {});
    Items removed = std::exchange(m_removed.m_items, {});
    auto eraseItem = [this](std::unique_ptr<TeskItem> item) { erase(std::move(item)); };
    if (request != PurgeRequest::None) {
        purgeRequested(request, visible, removed, eraseItem);
        // Any requested purge counts as a change, even when no item qualified.
        changed = true;
    }
    if (age(now, days, visible, removed, eraseItem))
        changed = true;
    // Each item left loses its fresh mark, so a later purge can take it.
    for (const std::unique_ptr<TeskItem>& item : visible)
        item->setFresh(false);
    for (const std::unique_ptr<TeskItem>& item : removed)
        item->setFresh(false);
    rebuild(std::move(visible), std::move(removed));
    return changed;
}

void ItemList::keysChanged(const TeskItem& item)
{
    std::lock_guard guard(itemLock());
    if (!item.m_place.listed)
        return;
    // The index entry moves, not the item: it is dropped under the old hash and added under the
    // new key, which may switch between iid and title or leave the index.
    TeskItem& changed = const_cast<TeskItem&>(item);
    dropFromIndex(changed);
    addToIndex(changed);
}
