#include "docs/ItemList.h"

#include "docs/TeskItem.h"
#include "docs/TextPacker.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

using Key = TeskItem::ListPlace::Key;

ItemList::~ItemList()
{
    clear(true);
    delete m_dictionary.load();
}

std::string_view ItemList::packingDictionary() const
{
    const std::string* current = m_dictionary.load(std::memory_order_acquire);
    return current ? std::string_view(*current) : std::string_view();
}

std::string_view ItemList::packingDictionary(
    std::optional<std::string_view> link, std::optional<std::string_view> text)
{
    const std::string* current = m_dictionary.load(std::memory_order_acquire);
    if (current)
        return *current;
    if (!text || text->size() < TextPacker::minimumSize)
        return {};
    std::string candidate;
    if (link) {
        candidate = *link;
        candidate += '\n';
    }
    candidate += *text;
    candidate.resize(std::min<size_t>(candidate.size(), 1024));
    auto made = std::make_unique<std::string>(std::move(candidate));
    if (m_dictionary.compare_exchange_strong(current, made.get(), std::memory_order_acq_rel))
        return *made.release();
    // Another thread made it first.
    return *current;
}

void ItemList::reserveOneMore(LockedList<TeskItem>& list)
{
    const uint32_t count = list.count();
    if (count < list.capacity())
        return;
    std::vector<TeskItem*> entries = list.snapshot();
    list.clear(count < 4 ? 8 : count * 2);
    for (TeskItem* item : entries)
        list.append(item);
}

void ItemList::append(Side side, TeskItem* item)
{
    LockedList<TeskItem>& target = list(side);
    reserveOneMore(target);
    target.append(item);
}

void ItemList::insertSlot(TeskItem* item)
{
    const uint32_t mask = m_capacity - 1;
    uint32_t at = home(item->m_place.keyHash);
    while (m_slots[at])
        at = (at + 1) & mask;
    m_slots[at] = item;
}

void ItemList::reindex(uint32_t count)
{
    uint32_t capacity = 8;
    // At most three quarters full.
    while (capacity - capacity / 4 < count)
        capacity *= 2;
    m_slots = std::make_unique<TeskItem*[]>(capacity);
    m_capacity = capacity;
    m_indexed = 0;
    for (const LockedList<TeskItem>* side : { &m_visible, &m_removed }) {
        const uint32_t size = side->count();
        for (uint32_t i = 0; i < size; ++i) {
            TeskItem* item = side->at(i);
            if (item->m_place.key != Key::None) {
                insertSlot(item);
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

TeskItem* ItemList::adopt(std::unique_ptr<TeskItem> item, Side side, uint32_t position)
{
    TeskItem* raw = item.release();
    TeskItem::ListPlace& place = raw->m_place;
    place.listed = true;
    place.removedSide = side == Side::Removed;
    place.position = position;
    addToIndex(*raw);
    ++m_count;
    return raw;
}

void ItemList::erase(TeskItem* item)
{
    if (!item || !item->m_place.listed)
        return;
    dropFromIndex(*item);
    item->m_place.listed = false;
    --m_count;
    // Its destructor tells the script side, which may ask the list again.
    delete item;
}

void ItemList::renumber(Side side, uint32_t first)
{
    const LockedList<TeskItem>& target = list(side);
    const uint32_t count = target.count();
    for (uint32_t i = first; i < count; ++i) {
        TeskItem::ListPlace& place = target.at(i)->m_place;
        place.removedSide = side == Side::Removed;
        place.position = i;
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
    for (uint32_t at = home(hash); m_slots[at]; at = (at + 1) & mask) {
        const TeskItem* known = m_slots[at];
        const TeskItem::ListPlace& place = known->m_place;
        if (place.key != key || place.keyHash != hash
            || known->compareLocked(delivered) == ItemMatch::Different)
            continue;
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
    std::lock_guard removedGuard(m_removed.lock());
    if (item->removed()) {
        append(Side::Removed, adopt(std::move(item), Side::Removed, m_removed.count()));
        return -1;
    }
    const uint32_t count = m_visible.count();
    if (position < 0 || static_cast<uint32_t>(position) >= count) {
        append(Side::Visible, adopt(std::move(item), Side::Visible, count));
        return static_cast<int>(count);
    }
    const auto at = static_cast<uint32_t>(position);
    TeskItem* raw = adopt(std::move(item), Side::Visible, at);
    reserveOneMore(m_visible);
    m_visible.insertAt(at, raw);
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
    append(side, adopt(std::move(item), side, list(side).count()));
}

void ItemList::moveToRemoved(TeskItem* item)
{
    item->setRemoved(true);
    item->m_place.removedSide = true;
    item->m_place.position = m_removed.count();
    append(Side::Removed, item);
}

bool ItemList::removeVisible(uint32_t index, bool permanently)
{
    std::lock_guard guard(itemLock());
    std::lock_guard removedGuard(m_removed.lock());
    TeskItem* item = m_visible.at(index);
    if (!item)
        return false;
    m_visible.removeAt(index);
    renumber(Side::Visible, index);
    if (permanently)
        erase(item);
    else
        moveToRemoved(item);
    return true;
}

void ItemList::clear(bool permanently)
{
    std::lock_guard guard(itemLock());
    std::lock_guard removedGuard(m_removed.lock());
    std::vector<TeskItem*> visible = m_visible.snapshot();
    m_visible.clear();
    if (permanently) {
        std::vector<TeskItem*> removed = m_removed.snapshot();
        m_removed.clear();
        for (TeskItem* item : visible)
            erase(item);
        for (TeskItem* item : removed)
            erase(item);
        return;
    }
    for (TeskItem* item : visible)
        moveToRemoved(item);
}

void ItemList::rebuild(const std::vector<TeskItem*>& visible, const std::vector<TeskItem*>& removed)
{
    auto fill = [this](Side side, const std::vector<TeskItem*>& items) {
        LockedList<TeskItem>& target = list(side);
        target.clear(static_cast<uint32_t>(items.size()));
        for (TeskItem* item : items)
            target.append(item);
        renumber(side, 0);
    };
    fill(Side::Visible, visible);
    fill(Side::Removed, removed);
    // The index is made again at the size the items need now: a purge may have halved them.
    reindex(m_indexed);
}

namespace {

// The purge a script asked for, over the lists' items; erase deletes an item for good.
template <typename Erase>
void purgeRequested(ItemList::PurgeRequest request, std::vector<TeskItem*>& visible,
    std::vector<TeskItem*>& removed, Erase erase)
{
    auto purgeable = [](const TeskItem* item) { return item->canPurge() && !item->fresh(); };
    const bool permanently = request == ItemList::PurgeRequest::Permanently;
    std::vector<TeskItem*> keptVisible;
    for (TeskItem* item : visible) {
        if (!purgeable(item)) {
            keptVisible.push_back(item);
        } else if (permanently) {
            erase(item);
        } else {
            item->setRemoved(true);
            removed.push_back(item);
        }
    }
    visible = std::move(keptVisible);
    if (!permanently)
        return;
    std::vector<TeskItem*> keptRemoved;
    for (TeskItem* item : removed) {
        if (purgeable(item))
            erase(item);
        else
            keptRemoved.push_back(item);
    }
    removed = std::move(keptRemoved);
}

// Items not delivered for `days` days leave the visible list, and go for good from the removed
// list; 0 days switches ageing off.
template <typename Erase>
bool age(uint32_t now, uint32_t days, std::vector<TeskItem*>& visible, std::vector<TeskItem*>& removed,
    Erase erase)
{
    if (days == 0)
        return false;
    bool changed = false;
    const int64_t limit = int64_t(days) * 86400;
    auto aged
        = [&](const TeskItem* item) { return std::llabs(int64_t(now) - int64_t(item->creation())) > limit; };
    std::vector<TeskItem*> keptVisible;
    for (TeskItem* item : visible) {
        if (aged(item)) {
            item->setRemoved(true);
            removed.push_back(item);
            changed = true;
        } else {
            keptVisible.push_back(item);
        }
    }
    visible = std::move(keptVisible);
    std::vector<TeskItem*> keptRemoved;
    for (TeskItem* item : removed) {
        if (aged(item)) {
            erase(item);
            changed = true;
        } else {
            keptRemoved.push_back(item);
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
    std::vector<TeskItem*> visible = m_visible.snapshot();
    std::vector<TeskItem*> removed = m_removed.snapshot();
    if (request != PurgeRequest::None) {
        purgeRequested(request, visible, removed, [this](TeskItem* item) { erase(item); });
        changed = true;
    }
    if (age(now, days, visible, removed, [this](TeskItem* item) { erase(item); }))
        changed = true;
    for (TeskItem* item : visible)
        item->setFresh(false);
    for (TeskItem* item : removed)
        item->setFresh(false);
    rebuild(visible, removed);
    return changed;
}

void ItemList::keysChanged(const TeskItem& item)
{
    std::lock_guard guard(itemLock());
    if (!item.m_place.listed)
        return;
    TeskItem& changed = const_cast<TeskItem&>(item);
    dropFromIndex(changed);
    addToIndex(changed);
}
