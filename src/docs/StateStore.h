#pragma once

#include <cstdint>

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

    // The stored entries under their root element; null when nothing was stored.
    virtual const MarkupNode* stateRoot() const = 0;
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
