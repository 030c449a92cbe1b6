#pragma once

#include "core/Lock.h"
#include "presentation/TileContent.h"

#include <string>
#include <thread>
#include <vector>

// A Tesk's content for the painter, as plain values.
class FakeTileContent final : public TileContent
{
public:
    struct Item
    {
        std::string title;
        TileItemState state;
    };

    bool fresh { true };
    bool alerting { false };
    TileSlotContent icon;
    TileSlotContent badge;
    int jobs { 0 };
    bool requested { false };
    TileActivity currentActivity { TileActivity::Idle };
    std::string loading { "Loading..." };
    std::string empty { "No Data." };
    std::vector<Item> items;
    // With checkLocking, counts the item reads made without the item lock held.
    bool checkLocking { false };
    // The line cache the painter keeps lines in; none by default.
    TextLineCache* lines { nullptr };
    mutable int unlockedReads { 0 };

    void addItems(int count, std::string_view title, TileItemState state = {})
    {
        for (int i = 0; i < count; ++i)
            items.push_back({ std::string(title), state });
    }

    bool isFresh() const override { return fresh; }
    bool isAlerting() const override { return alerting; }
    TileSlotContent slot(IconSlotId id) const override { return id == IconSlotId::A ? icon : badge; }
    int queuedJobs() const override { return jobs; }
    bool refreshRequested() const override { return requested; }
    TileActivity activity() const override { return currentActivity; }
    std::string loadingText() const override { return loading; }
    std::string emptyText() const override { return empty; }

    TextLineCache* lineCache() const override { return lines; }
    Lock& itemLock() const override { return m_lock; }
    int itemCount() const override
    {
        noteRead();
        return int(items.size());
    }
    TileItemState itemState(int index) const override
    {
        noteRead();
        return items[size_t(index)].state;
    }
    std::string itemTitle(int index) const override
    {
        noteRead();
        return items[size_t(index)].title;
    }

private:
    // Another thread finds the lock free when this one does not hold it.
    void noteRead() const
    {
        if (!checkLocking)
            return;
        bool free = false;
        std::thread([&] {
            if (m_lock.try_lock()) {
                free = true;
                m_lock.unlock();
            }
        }).join();
        if (free)
            ++unlockedReads;
    }
    mutable Lock m_lock;
};
