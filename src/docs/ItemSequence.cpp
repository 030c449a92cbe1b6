/*
 * The read side of an ordered item list whose vector of unique_ptrs owns the items. Each call
 * locks the shared Lock only for its own duration and hands out plain pointers, so results from
 * two separate calls may disagree if ItemList changes the list in between. indexOf compares
 * addresses, and snapshot copies every pointer in one locked pass.
 */
#include "docs/ItemSequence.h"

#include "core/Lock.h"
#include "docs/TeskItem.h"

#include <mutex>

ItemSequence::ItemSequence(Lock& lock)
    : m_lock(lock)
{ }

ItemSequence::~ItemSequence() = default;

uint32_t ItemSequence::count() const
{
    std::lock_guard guard(m_lock);
    return static_cast<uint32_t>(m_items.size());
}

TeskItem* ItemSequence::at(uint32_t index) const
{
    std::lock_guard guard(m_lock);
    return index < m_items.size() ? m_items[index].get() : nullptr;
}

int ItemSequence::indexOf(const TeskItem* item) const
{
    std::lock_guard guard(m_lock);
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Compares addresses, not contents: two different items with equal texts never match each
        // other.
        if (m_items[i].get() == item)
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<TeskItem*> ItemSequence::snapshot() const
{
    std::lock_guard guard(m_lock);
    std::vector<TeskItem*> items;
    items.reserve(m_items.size());
    for (const std::unique_ptr<TeskItem>& item : m_items)
        items.push_back(item.get());
    return items;
}
