#include "docs/TeskDocument.h"

#include "core/Lock.h"
#include "core/Process.h"
#include "docs/KeywordList.h"
#include "docs/TeskCollection.h"
#include "docs/TeskItem.h"
#include "docs/TileView.h"
#include "prefs/Settings.h"

#include <cstdlib>
#include <mutex>
#include <vector>

TeskDocument::TeskDocument(std::string fileName)
    : m_fileName(std::move(fileName))
{ }

TeskDocument::~TeskDocument()
{
    std::lock_guard visible(m_visibleItems.lock());
    std::lock_guard removed(m_removedItems.lock());
    for (TeskItem* item : m_visibleItems.snapshot())
        delete item;
    for (TeskItem* item : m_removedItems.snapshot())
        delete item;
    m_visibleItems.clear();
    m_removedItems.clear();
}

void TeskDocument::markChanged() const
{
    if (Settings* settings = Process::settings)
        settings->markChanged();
}

void TeskDocument::openLink(std::string_view link) const
{
    if (m_collection)
        m_collection->openLink(link);
}

void TeskDocument::itemsChanged() const
{
    if (m_tile)
        m_tile->layoutItems();
}

void TeskDocument::setAlerting(bool alerting)
{
    m_alerting = alerting;
}

void TeskDocument::setKeywords(std::string_view text)
{
    if (!m_keywords)
        m_keywords = std::make_unique<KeywordList>();
    m_keywords->setText(text);
}

void TeskDocument::deleteItem(TeskItem* item)
{
    delete item;
}

int TeskDocument::addItem(std::unique_ptr<TeskItem> item, int position)
{
    if (!item)
        return -1;
    int answer = -1;
    {
        std::lock_guard visible(m_visibleItems.lock());
        std::lock_guard removed(m_removedItems.lock());
        bool merged = false;
        uint32_t count = m_visibleItems.count();
        for (uint32_t i = 0; i < count && !merged; ++i) {
            TeskItem* known = m_visibleItems.at(i);
            if (known->compare(*item) != 0) {
                known->mergeFrom(*item);
                answer = static_cast<int>(i);
                merged = true;
            }
        }
        uint32_t removedCount = m_removedItems.count();
        for (uint32_t i = 0; i < removedCount && !merged; ++i) {
            TeskItem* known = m_removedItems.at(i);
            if (known->compare(*item) != 0) {
                known->mergeFrom(*item);
                merged = true;
            }
        }
        if (!merged) {
            TeskItem* added = item.release();
            if (added->removed()) {
                m_removedItems.append(added);
            } else if (position < 0 || static_cast<uint32_t>(position) >= count) {
                m_visibleItems.append(added);
                answer = static_cast<int>(count);
            } else {
                m_visibleItems.insertAt(static_cast<uint32_t>(position), added);
                answer = position;
            }
            std::optional<std::string> title = added->title();
            if (m_alertOnNew || (m_keywords && title && m_keywords->matches(*title)))
                added->setAlerting(true);
        }
        // A merged copy goes here, still under the locks: its destructor releases its script item.
        item.reset();
    }
    itemsChanged();
    markChanged();
    return answer;
}

void TeskDocument::restoreItem(std::unique_ptr<TeskItem> item)
{
    if (!item)
        return;
    std::lock_guard visible(m_visibleItems.lock());
    std::lock_guard removed(m_removedItems.lock());
    if (item->removed())
        m_removedItems.append(item.release());
    else
        m_visibleItems.append(item.release());
}

void TeskDocument::removeItem(int index, ItemRemoval removal)
{
    {
        std::lock_guard visible(m_visibleItems.lock());
        std::lock_guard removed(m_removedItems.lock());
        if (index < 0)
            return;
        TeskItem* item = m_visibleItems.at(static_cast<uint32_t>(index));
        if (!item)
            return;
        m_visibleItems.removeAt(static_cast<uint32_t>(index));
        if (removal == ItemRemoval::Permanently) {
            deleteItem(item);
        } else {
            item->setRemoved(true);
            m_removedItems.append(item);
        }
    }
    itemsChanged();
    markChanged();
}

void TeskDocument::clearItems(ItemRemoval removal)
{
    {
        std::lock_guard visible(m_visibleItems.lock());
        std::lock_guard removed(m_removedItems.lock());
        std::vector<TeskItem*> items = m_visibleItems.snapshot();
        m_visibleItems.clear();
        if (removal == ItemRemoval::Permanently) {
            for (TeskItem* item : items)
                deleteItem(item);
            for (TeskItem* item : m_removedItems.snapshot())
                deleteItem(item);
            m_removedItems.clear();
        } else {
            for (TeskItem* item : items) {
                item->setRemoved(true);
                m_removedItems.append(item);
            }
        }
    }
    itemsChanged();
    markChanged();
}

void TeskDocument::requestPurge(ItemRemoval removal)
{
    m_purgePermanently = removal == ItemRemoval::Permanently;
    m_purgeRequested = true;
}

namespace {

// Rebuilds a list from the entries kept; the list's lock is held by the caller.
void replaceEntries(LockedList<TeskItem>& list, const std::vector<TeskItem*>& kept)
{
    list.clear(static_cast<uint32_t>(kept.size()));
    for (TeskItem* item : kept)
        list.append(item);
}

}

void TeskDocument::purge(uint32_t now, uint32_t days)
{
    bool changed = false;
    {
        std::lock_guard visible(m_visibleItems.lock());
        std::lock_guard removed(m_removedItems.lock());
        std::vector<TeskItem*> visibleItems = m_visibleItems.snapshot();
        std::vector<TeskItem*> removedItems = m_removedItems.snapshot();
        auto purgeable = [](const TeskItem* item) { return item->canPurge() && !item->fresh(); };

        // Pass 1: the purge the script asked for.
        if (m_purgeRequested) {
            std::vector<TeskItem*> keptVisible;
            for (TeskItem* item : visibleItems) {
                if (!purgeable(item)) {
                    keptVisible.push_back(item);
                } else if (m_purgePermanently) {
                    deleteItem(item);
                } else {
                    item->setRemoved(true);
                    removedItems.push_back(item);
                }
            }
            visibleItems = std::move(keptVisible);
            if (m_purgePermanently) {
                std::vector<TeskItem*> keptRemoved;
                for (TeskItem* item : removedItems) {
                    if (purgeable(item))
                        deleteItem(item);
                    else
                        keptRemoved.push_back(item);
                }
                removedItems = std::move(keptRemoved);
                m_purgePermanently = false;
            }
            m_purgeRequested = false;
            changed = true;
        }

        // Pass 2: ageing. Items not delivered for `days` days leave the visible list, and go
        // for good from the removed list; 0 days switches ageing off.
        if (days > 0) {
            int64_t limit = int64_t(days) * 86400;
            auto aged = [&](const TeskItem* item) {
                return std::llabs(int64_t(now) - int64_t(item->creation())) > limit;
            };
            std::vector<TeskItem*> keptVisible;
            for (TeskItem* item : visibleItems) {
                if (aged(item)) {
                    item->setRemoved(true);
                    removedItems.push_back(item);
                    changed = true;
                } else {
                    keptVisible.push_back(item);
                }
            }
            visibleItems = std::move(keptVisible);
            std::vector<TeskItem*> keptRemoved;
            for (TeskItem* item : removedItems) {
                if (aged(item)) {
                    deleteItem(item);
                    changed = true;
                } else {
                    keptRemoved.push_back(item);
                }
            }
            removedItems = std::move(keptRemoved);
        }

        for (TeskItem* item : visibleItems)
            item->setFresh(false);
        for (TeskItem* item : removedItems)
            item->setFresh(false);
        replaceEntries(m_visibleItems, visibleItems);
        replaceEntries(m_removedItems, removedItems);
    }
    if (changed) {
        itemsChanged();
        markChanged();
    }
}
