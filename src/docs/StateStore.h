#pragma once

#include <cstdint>
#include <functional>

class MarkupNode;
struct CollectionSettings;
class StateEntryWriter;

// Where the collection and its documents keep their state between runs (the preferences file
// does). The collection reads its values and entries from it once, registers as the writer of
// its entries, and marks it changed; the store decides when to write.
class StateStore
{
public:
    virtual ~StateStore() = default;

    // Calls visit with each stored Tesk entry in the stored order (the <tesk> elements under
    // the root from its first one on, while they follow each other). An entry lives only during
    // its call, so that a big file need not be held as one tree.
    virtual void forEachEntry(const std::function<void(const MarkupNode& entry)>& visit) const = 0;
    // Entries of an earlier version store tile columns one higher.
    virtual bool isEarlierVersion() const = 0;
    virtual void readCollectionKeys(CollectionSettings&) const = 0;
    // The collection's values and entries for the next write; nulls when it goes.
    virtual void setCollection(const CollectionSettings*, const StateEntryWriter*) = 0;
    // Any thread.
    virtual void markChanged() = 0;
    // On the ticker thread: writes when something changed and the time has come.
    virtual void saveIfDue(uint32_t now) = 0;
};
