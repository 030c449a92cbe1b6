#pragma once

#include "script/ScriptObject.h"

class ItemObject;
class TeskDocument;
class TeskItem;

// The Tesk object's "Items": the document's visible items as the script sees them (length,
// Items[i], the tile images A and B with their alternative texts, and addItem, delItem,
// purgeItems, clearItems).
class ItemsObject final : public ScriptObject
{
public:
    explicit ItemsObject(TeskDocument& document)
        : m_document(document)
    { }

    const ScriptClass& scriptClass() const override;

    // The item object of the item, made (bound and rooted) on first use. Engine thread, with
    // the document's item lock held.
    ItemObject* itemObject(ScriptContext&, TeskItem&);

protected:
    bool onResolve(ScriptResolver&, std::string_view name) override;
    bool onResolveElement(ScriptResolver&, uint32_t index) override;
    bool onGetProperty(ScriptContext&, std::string_view name, ScriptValue&) override;
    bool onSetProperty(ScriptContext&, std::string_view name, const ScriptValue&) override;
    bool onGetElement(ScriptContext&, uint32_t index, ScriptValue&) override;

private:
    bool addItem(ScriptCall&);
    bool delItem(ScriptCall&);
    bool purgeItems(ScriptCall&);
    bool clearItems(ScriptCall&);

    TeskDocument& m_document;
};
