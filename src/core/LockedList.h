#pragma once

#include "core/Lock.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// An ordered list of T* with its own lock; it never owns its entries. Every operation takes the
// lock for its duration; hold lock() across several calls to see a consistent list. The storage
// starts with room for 4 entries and grows by 2 when full.
template <typename T> class LockedList
{
public:
    static constexpr uint32_t initialCapacity = 4;
    static constexpr uint32_t growth = 2;

    LockedList()
        : m_entries(std::make_unique<T*[]>(initialCapacity))
    { }
    LockedList(const LockedList&) = delete;
    LockedList& operator=(const LockedList&) = delete;

    Lock& lock() const { return m_lock; }

    // A null entry is ignored.
    void append(T* entry)
    {
        if (!entry)
            return;
        std::lock_guard guard(m_lock);
        growWhenFull();
        m_entries[m_count++] = entry;
    }

    // An index beyond the end appends; a null entry is ignored.
    void insertAt(uint32_t index, T* entry)
    {
        if (!entry)
            return;
        std::lock_guard guard(m_lock);
        growWhenFull();
        if (index > m_count)
            index = m_count;
        for (uint32_t i = m_count; i > index; --i)
            m_entries[i] = m_entries[i - 1];
        m_entries[index] = entry;
        ++m_count;
    }

    // Removes the first equal entry; nothing when absent. Answers whether one was removed.
    bool remove(const T* entry)
    {
        std::lock_guard guard(m_lock);
        int index = indexOf(entry);
        if (index < 0)
            return false;
        removeAt(static_cast<uint32_t>(index));
        return true;
    }

    void removeAt(uint32_t index)
    {
        std::lock_guard guard(m_lock);
        if (index >= m_count)
            return;
        for (uint32_t i = index; i + 1 < m_count; ++i)
            m_entries[i] = m_entries[i + 1];
        --m_count;
        m_entries[m_count] = nullptr;
    }

    // The index of the first equal entry, or -1.
    int indexOf(const T* entry) const
    {
        std::lock_guard guard(m_lock);
        for (uint32_t i = 0; i < m_count; ++i) {
            if (m_entries[i] == entry)
                return static_cast<int>(i);
        }
        return -1;
    }

    bool contains(const T* entry) const { return indexOf(entry) >= 0; }

    // Empties the list; the storage grows to minimumCapacity when it is smaller.
    void clear(uint32_t minimumCapacity = 0)
    {
        std::lock_guard guard(m_lock);
        m_count = 0;
        if (minimumCapacity > m_capacity) {
            m_entries = std::make_unique<T*[]>(minimumCapacity);
            m_capacity = minimumCapacity;
        }
        for (uint32_t i = 0; i < m_capacity; ++i)
            m_entries[i] = nullptr;
    }

    uint32_t count() const
    {
        std::lock_guard guard(m_lock);
        return m_count;
    }

    uint32_t capacity() const
    {
        std::lock_guard guard(m_lock);
        return m_capacity;
    }

    // Null beyond the end.
    T* at(uint32_t index) const
    {
        std::lock_guard guard(m_lock);
        return index < m_count ? m_entries[index] : nullptr;
    }

    // A copy of the entries in order, taken under the lock.
    std::vector<T*> snapshot() const
    {
        std::lock_guard guard(m_lock);
        return std::vector<T*>(m_entries.get(), m_entries.get() + m_count);
    }

private:
    void growWhenFull()
    {
        if (m_count < m_capacity)
            return;
        auto larger = std::make_unique<T*[]>(m_capacity + growth);
        for (uint32_t i = 0; i < m_count; ++i)
            larger[i] = m_entries[i];
        m_entries = std::move(larger);
        m_capacity += growth;
    }

    mutable Lock m_lock;
    std::unique_ptr<T*[]> m_entries;
    uint32_t m_count { 0 };
    uint32_t m_capacity { initialCapacity };
};
