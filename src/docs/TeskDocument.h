#pragma once

#include "core/LockedList.h"
#include "docs/Forward.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class Lock;

enum class ItemRemoval { KeepRemoved, Permanently };

// One installed Tesk: what its file says, its state, its items and its refresh cycle.
class TeskDocument
{
public:
    explicit TeskDocument(std::string fileName);
    ~TeskDocument();
    TeskDocument(const TeskDocument&) = delete;
    TeskDocument& operator=(const TeskDocument&) = delete;

    const std::string& fileName() const { return m_fileName; }

    TeskCollection* collection() const { return m_collection; }
    void setCollection(TeskCollection* collection) { m_collection = collection; }
    TileView* tile() const { return m_tile; }
    void setTile(TileView* tile) { m_tile = tile; }

    // Items: the visible list in display order and the removed list. Both are guarded by the
    // item lock (the visible list's lock), taken before the removed list's own.
    Lock& itemLock() const { return m_visibleItems.lock(); }
    const LockedList<TeskItem>& visibleItems() const { return m_visibleItems; }
    const LockedList<TeskItem>& removedItems() const { return m_removedItems; }
    // Merges the item into an equal known one or places it (before `position`, or last when
    // the position is out of range). Answers the visible index it ended at, or -1.
    int addItem(std::unique_ptr<TeskItem>, int position = -1);
    // Appends a restored item to the list its removed bit names, without merging or alerts.
    void restoreItem(std::unique_ptr<TeskItem>);
    void removeItem(int index, ItemRemoval);
    void clearItems(ItemRemoval);
    void requestPurge(ItemRemoval);
    // After a successful refresh: the requested purge, then ageing by `days` (0 keeps every
    // item). Clears every remaining item's fresh flag.
    void purge(uint32_t now, uint32_t days);

    // Alerts.
    void setKeywords(std::string_view);
    KeywordList* keywords() const { return m_keywords.get(); }
    bool alertOnNew() const { return m_alertOnNew; }
    void setAlertOnNew(bool on) { m_alertOnNew = on; }
    bool alertOnChanged() const { return m_alertOnChanged; }
    void setAlertOnChanged(bool on) { m_alertOnChanged = on; }
    bool alerting() const { return m_alerting; }
    void setAlerting(bool);

    // Marks the preferences file for saving at the next whole minute.
    void markChanged() const;
    // Opens an address in the user's browser (through the collection's host).
    void openLink(std::string_view) const;
    // The tile lays the items out again and repaints, when there is a tile.
    void itemsChanged() const;

private:
    void deleteItem(TeskItem*);

    std::string m_fileName;
    TeskCollection* m_collection { nullptr };
    TileView* m_tile { nullptr };

    LockedList<TeskItem> m_visibleItems;
    LockedList<TeskItem> m_removedItems;
    std::unique_ptr<KeywordList> m_keywords;
    std::atomic<bool> m_alertOnNew { false };
    std::atomic<bool> m_alertOnChanged { false };
    std::atomic<bool> m_alerting { false };
    std::atomic<bool> m_purgeRequested { false };
    std::atomic<bool> m_purgePermanently { false };
};
