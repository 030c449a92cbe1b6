#include "docs/ItemList.h"

#include "docs/TeskItem.h"

#include <cstdlib>
#include <functional>
#include <mutex>
#include <string_view>
#include <utility>

namespace {

size_t hashOf(std::string_view text)
{
    return std::hash<std::string_view> {}(text);
}

}

ItemList::~ItemList()
{
    clear(true);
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

void ItemList::addToIndex(Entry& entry)
{
    const ItemTexts& texts = entry.item->m_texts;
    if (entry.item->hasIid()) {
        entry.key = Entry::Key::Iid;
        entry.hash = hashOf(*texts.view(ItemTexts::Iid));
        m_byIid.emplace(entry.hash, entry.item.get());
    } else if (std::optional<std::string_view> title = texts.view(ItemTexts::Title)) {
        entry.key = Entry::Key::Title;
        entry.hash = hashOf(*title);
        m_byTitle.emplace(entry.hash, entry.item.get());
    } else {
        entry.key = Entry::Key::None;
    }
}

void ItemList::dropFromIndex(Entry& entry)
{
    if (entry.key == Entry::Key::None)
        return;
    Index& index = entry.key == Entry::Key::Iid ? m_byIid : m_byTitle;
    auto [first, last] = index.equal_range(entry.hash);
    for (auto at = first; at != last; ++at) {
        if (at->second == entry.item.get()) {
            index.erase(at);
            break;
        }
    }
    entry.key = Entry::Key::None;
}

TeskItem* ItemList::adopt(std::unique_ptr<TeskItem> item, Side side, uint32_t position)
{
    TeskItem* raw = item.get();
    Entry& entry = m_entries[raw];
    entry.item = std::move(item);
    entry.side = side;
    entry.position = position;
    addToIndex(entry);
    return raw;
}

void ItemList::erase(const TeskItem* item)
{
    auto found = m_entries.find(item);
    if (found == m_entries.end())
        return;
    dropFromIndex(found->second);
    std::unique_ptr<TeskItem> owned = std::move(found->second.item);
    m_entries.erase(found);
    // Deleted last: its destructor tells the script side, which may ask the list again.
    owned.reset();
}

void ItemList::renumber(Side side, uint32_t first)
{
    const LockedList<TeskItem>& target = list(side);
    const uint32_t count = target.count();
    for (uint32_t i = first; i < count; ++i) {
        Entry& entry = m_entries.at(target.at(i));
        entry.side = side;
        entry.position = i;
    }
}

ItemList::Match ItemList::firstMatch(const TeskItem& delivered) const
{
    std::lock_guard guard(itemLock());
    const Index* index = nullptr;
    std::optional<std::string_view> key;
    if (delivered.hasIid()) {
        index = &m_byIid;
        key = delivered.m_texts.view(ItemTexts::Iid);
    } else {
        // Without an iid only an equal title makes two items the same.
        index = &m_byTitle;
        key = delivered.m_texts.view(ItemTexts::Title);
    }
    if (!key)
        return {};
    const Entry* best = nullptr;
    auto [first, last] = index->equal_range(hashOf(*key));
    for (auto at = first; at != last; ++at) {
        if (at->second->compareLocked(delivered) == ItemMatch::Different)
            continue;
        const Entry& entry = m_entries.at(at->second);
        if (!best || std::pair(entry.side, entry.position) < std::pair(best->side, best->position))
            best = &entry;
    }
    if (!best)
        return {};
    return { best->item.get(), best->side == Side::Visible ? static_cast<int>(best->position) : -1 };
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

bool ItemList::removeVisible(uint32_t index, bool permanently)
{
    std::lock_guard guard(itemLock());
    std::lock_guard removedGuard(m_removed.lock());
    TeskItem* item = m_visible.at(index);
    if (!item)
        return false;
    m_visible.removeAt(index);
    renumber(Side::Visible, index);
    if (permanently) {
        erase(item);
    } else {
        item->setRemoved(true);
        Entry& entry = m_entries.at(item);
        entry.side = Side::Removed;
        entry.position = m_removed.count();
        append(Side::Removed, item);
    }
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
    for (TeskItem* item : visible) {
        item->setRemoved(true);
        Entry& entry = m_entries.at(item);
        entry.side = Side::Removed;
        entry.position = m_removed.count();
        append(Side::Removed, item);
    }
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
}

bool ItemList::purge(PurgeRequest request, uint32_t now, uint32_t days)
{
    std::lock_guard guard(itemLock());
    std::lock_guard removedGuard(m_removed.lock());
    bool changed = false;
    std::vector<TeskItem*> visible = m_visible.snapshot();
    std::vector<TeskItem*> removed = m_removed.snapshot();
    auto purgeable = [](const TeskItem* item) { return item->canPurge() && !item->fresh(); };

    // The purge the script asked for.
    if (request != PurgeRequest::None) {
        const bool permanently = request == PurgeRequest::Permanently;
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
        if (permanently) {
            std::vector<TeskItem*> keptRemoved;
            for (TeskItem* item : removed) {
                if (purgeable(item))
                    erase(item);
                else
                    keptRemoved.push_back(item);
            }
            removed = std::move(keptRemoved);
        }
        changed = true;
    }

    // Ageing: items not delivered for `days` days leave the visible list, and go for good from
    // the removed list; 0 days switches ageing off.
    if (days > 0) {
        const int64_t limit = int64_t(days) * 86400;
        auto aged = [&](const TeskItem* item) { return std::llabs(int64_t(now) - int64_t(item->creation())) > limit; };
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
    }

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
    auto found = m_entries.find(&item);
    if (found == m_entries.end())
        return;
    dropFromIndex(found->second);
    addToIndex(found->second);
}
