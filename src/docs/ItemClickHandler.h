#pragma once

// The script side of one item (the script's "item" object). The document calls it; the script
// host implements it. Neither call waits for the Tesk's engine thread.
class ItemClickHandler
{
public:
    virtual ~ItemClickHandler() = default;
    // The user clicked the item and it has no link: run the script's onClick for it. Posted to the
    // Tesk's engine thread; the caller never waits.
    virtual void itemClicked() = 0;
    // The item is being deleted: forget it and release the script object. Called under the
    // document's item lock; must not wait for another thread.
    virtual void itemDeleted() = 0;
};
