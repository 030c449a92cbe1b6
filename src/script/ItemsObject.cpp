/*
 * Serves the Items object. Named host properties read the visible item count and the texts of
 * picture slots A and B. Indexed reads hand out one ItemObject per item, stored on the item as its
 * script item, so repeated reads share one object. Four functions add, delete, purge and clear
 * items through the document. Indexed reads and delItem hold the document's item lock while they
 * use the visible sequence.
 */
#include "script/ItemsObject.h"

#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "docs/TileView.h"
#include "script/ItemObject.h"
#include "script/ScriptCall.h"
#include "script/ScriptClass.h"
#include "script/ScriptContext.h"
#include "script/ScriptResolver.h"

#include <mutex>

namespace {

// The five names that onGetProperty and onSetProperty answer; the four functions are resolved
// separately in onResolve.
bool isHostProperty(std::string_view name)
{
    return name == "length" || name == "A" || name == "B" || name == "altA" || name == "altB";
}

// Any true argument, as in delItem(0, true), removes permanently; a missing or false one gives
// KeepRemoved.
ItemRemoval removalOf(const ScriptValue& permanently)
{
    return permanently.isTrue() ? ItemRemoval::Permanently : ItemRemoval::KeepRemoved;
}

}

const ScriptClass& ItemsObject::scriptClass() const
{
    static const ScriptClass& engineClass = ScriptClass::make("Items");
    return engineClass;
}

// Host properties first, then the four functions; any other name is not resolved here.
bool ItemsObject::onResolve(ScriptResolver& resolver, std::string_view name)
{
    if (isHostProperty(name))
        return resolver.defineHostProperty();
    if (name == "addItem")
        return resolver.defineFunction([this](ScriptCall& call) { return addItem(call); }, 1);
    if (name == "delItem")
        return resolver.defineFunction([this](ScriptCall& call) { return delItem(call); }, 2);
    if (name == "purgeItems")
        return resolver.defineFunction([this](ScriptCall& call) { return purgeItems(call); }, 1);
    if (name == "clearItems")
        return resolver.defineFunction([this](ScriptCall& call) { return clearItems(call); }, 1);
    return false;
}

// Every index is declared a host property; onGetElement decides whether it has a value.
bool ItemsObject::onResolveElement(ScriptResolver& resolver, uint32_t)
{
    return resolver.defineHostProperty();
}

bool ItemsObject::onGetProperty(ScriptContext&, std::string_view name, ScriptValue& value)
{
    // Counts only visible items, the same sequence that Items[i] and delItem index into.
    if (name == "length")
        value = ScriptValue::integer(static_cast<int32_t>(m_document.visibleItems().count()));
    else if (name == "A")
        value = ScriptValue::fromText(m_document.pictures().overrideText(IconSlotId::A));
    else if (name == "B")
        value = ScriptValue::fromText(m_document.pictures().overrideText(IconSlotId::B));
    else if (name == "altA")
        value = ScriptValue::fromText(m_document.pictures().infoText(IconSlotId::A));
    else if (name == "altB")
        value = ScriptValue::fromText(m_document.pictures().infoText(IconSlotId::B));
    return true;
}

bool ItemsObject::onSetProperty(ScriptContext&, std::string_view name, const ScriptValue& value)
{
    bool isText = value.is(ScriptValueKind::Text);
    // A and B take only text, so other writes are ignored. altA and altB take any value: text sets
    // the alternative text and anything else passes nullopt.
    if (name == "A" && isText)
        m_document.pictures().setIconOverride(IconSlotId::A, value.text());
    else if (name == "B" && isText)
        m_document.pictures().setIconOverride(IconSlotId::B, value.text());
    else if (name == "altA")
        m_document.pictures().setAltText(
            IconSlotId::A, isText ? std::optional<std::string_view>(value.text()) : std::nullopt);
    else if (name == "altB")
        m_document.pictures().setAltText(
            IconSlotId::B, isText ? std::optional<std::string_view>(value.text()) : std::nullopt);
    return true;
}

bool ItemsObject::onGetElement(ScriptContext& context, uint32_t index, ScriptValue& value)
{
    std::lock_guard lock(m_document.itemLock());
    // at gives null for an index past the end, which reads as no value while still reporting
    // success.
    TeskItem* item = m_document.visibleItems().at(index);
    if (!item)
        return true;
    ItemObject* object = itemObject(context, *item);
    // An object that cannot be made has aborted the script already.
    if (!object)
        return false;
    value = ScriptValue::fromObject(object);
    return true;
}

ItemObject* ItemsObject::itemObject(ScriptContext& context, TeskItem& item)
{
    // Answering the stored object is what keeps one script object per item across index reads.
    if (ItemClickHandler* existing = item.scriptItem())
        return static_cast<ItemObject*>(existing);
    auto object = std::make_unique<ItemObject>(context, m_document, item);
    // If bind fails, the unique_ptr still owns the object and frees it, and nothing has been
    // stored on the item.
    if (!object->bind(context, "item", *this))
        return nullptr;
    ItemObject* bound = object.release();
    // It is rooted before it is stored on the item, so it stays alive while the item points at it;
    // itemDeleted later unroots it.
    bound->setRooted(context, true);
    item.setScriptItem(bound);
    return bound;
}

bool ItemsObject::addItem(ScriptCall& call)
{
    // Only a text title makes an item. Link and iid are optional texts, and a non-integer position
    // passes -1: addItem("News") adds a fresh item at position -1 and answers the position the
    // document reports.
    if (!call.isText(0)) {
        call.setResult(ScriptValue::boolean(false));
        return true;
    }
    auto item = std::make_unique<TeskItem>(m_document);
    item->setTitle(call.argument(0).text());
    if (call.isText(1))
        item->setLink(call.argument(1).text());
    if (call.isText(2))
        item->setIid(call.argument(2).text());
    item->setFresh(true);
    const ScriptValue& position = call.argument(3);
    int placed
        = m_document.addItem(std::move(item), position.is(ScriptValueKind::Integer) ? position.value() : -1);
    call.setResult(ScriptValue::integer(placed));
    return true;
}

bool ItemsObject::delItem(ScriptCall& call)
{
    // False is set first, so every early return reports failure.
    call.setResult(ScriptValue::boolean(false));
    const ScriptValue& which = call.argument(0);
    std::lock_guard lock(m_document.itemLock());
    const ItemSequence& items = m_document.visibleItems();
    int index = -1;
    switch (which.kind()) {
    case ScriptValueKind::Integer:
        // Compared unsigned, so a negative index finds nothing.
        if (static_cast<uint32_t>(which.value()) < items.count())
            index = which.value();
        break;
    case ScriptValueKind::Text:
        // A text argument picks the first visible item whose title matches exactly; items without
        // a title never match.
        for (uint32_t i = 0; i < items.count() && index < 0; ++i) {
            std::optional<std::string> title = items.at(i)->title();
            if (title && *title == which.text())
                index = static_cast<int>(i);
        }
        break;
    case ScriptValueKind::Object:
        // An object argument counts only if it is an ItemObject still linked to an item; the
        // result of indexOf then meets the same index < 0 check.
        if (auto* object = dynamic_cast<ItemObject*>(which.object()); object && object->item())
            index = items.indexOf(object->item());
        break;
    default:
        break;
    }
    if (index < 0)
        return true;
    // The removal runs with the item lock still held.
    m_document.removeItem(index, removalOf(call.argument(1)));
    call.setResult(ScriptValue::boolean(true));
    return true;
}

bool ItemsObject::purgeItems(ScriptCall& call)
{
    // Only the removal kind is passed on; the result is true whatever the document does.
    m_document.requestPurge(removalOf(call.argument(0)));
    call.setResult(ScriptValue::boolean(true));
    return true;
}

bool ItemsObject::clearItems(ScriptCall& call)
{
    m_document.clearItems(removalOf(call.argument(0)));
    call.setResult(ScriptValue::boolean(true));
    return true;
}
