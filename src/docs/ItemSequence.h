#pragma once

#include "docs/Forward.h"

#include <cstdint>
#include <memory>
#include <vector>

class Lock;

// One of a Tesk's item lists in order, owning its items. Only ItemList changes it; everyone else
// reads. Each reader call takes the list's lock for its duration; hold lock() across several
// calls to see a consistent list. The items stay owned here: readers get plain pointers, valid
// while the list's lock (or the item lock above it) is held.
class ItemSequence
{
public:
    // The lock is the one the list is guarded by; it outlives the list.
    explicit ItemSequence(Lock&);
    ~ItemSequence();
    ItemSequence(const ItemSequence&) = delete;
    ItemSequence& operator=(const ItemSequence&) = delete;

    Lock& lock() const { return m_lock; }
    uint32_t count() const;
    // Null beyond the end.
    TeskItem* at(uint32_t index) const;
    // The position of the item, or -1.
    int indexOf(const TeskItem*) const;
    bool contains(const TeskItem* item) const { return indexOf(item) >= 0; }
    // The items in order, taken under the lock.
    std::vector<TeskItem*> snapshot() const;

private:
    friend class ItemList;

    std::vector<std::unique_ptr<TeskItem>> m_items;
    Lock& m_lock;
};
