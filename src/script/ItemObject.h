#pragma once

#include "docs/ItemClickHandler.h"
#include "script/ScriptObject.h"

class TeskDocument;
class TeskItem;

// The script's "item" object for one TeskItem: made by the first Items[i] that reaches the
// item, rooted while the item exists, so that every later Items[i] for it answers the same
// object whatever its index. When the item is deleted the object lets it go (itemDeleted) and
// is unrooted; a detached object ignores writes and reads as an ordinary object.
//
// Its fields are read and written under the document's item lock, which also guards the link
// between the two.
class ItemObject final : public ScriptObject, public ItemClickHandler
{
public:
    ItemObject(ScriptContext&, TeskDocument&, TeskItem&);

    const ScriptClass& scriptClass() const override;
    // The item, or null once it was deleted. Under the document's item lock.
    TeskItem* item() const { return m_item; }

    // Any thread: the click's handler runs on the engine thread later.
    void itemClicked() override;
    void itemDeleted() override;

protected:
    bool onResolve(ScriptResolver&, std::string_view name) override;
    bool onGetProperty(ScriptContext&, std::string_view name, ScriptValue&) override;
    bool onSetProperty(ScriptContext&, std::string_view name, const ScriptValue&) override;
    void onFinalize() override;

private:
    void runClickHandler();

    ScriptContext& m_context;
    TeskDocument& m_document;
    TeskItem* m_item;
};
