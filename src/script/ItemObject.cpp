/*
 * Bridges one TeskItem to the script. Each property name maps to one Field, and reads and writes
 * go to the item under the document's item lock. Click and delete notices can arrive on any thread
 * and are posted to the engine thread. The link to the item can be cut from either end:
 * itemDeleted clears m_item when the item goes, and onFinalize clears the item's back pointer when
 * the engine frees the object. After either, every property read and write returns success without
 * touching anything.
 */
#include "script/ItemObject.h"

#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "script/ScriptClass.h"
#include "script/ScriptContext.h"
#include "script/ScriptResolver.h"

#include <mutex>

namespace {

enum class Field { None, Text, Url, Iid, Extra, Note, Visited, Hidden, CanPurge, Alerting };

// A linear search over the nine names with an exact, case-sensitive match, so "Text" gives None
// and is not resolved.
Field fieldNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, Field> fields[] = {
        { "text", Field::Text },
        { "url", Field::Url },
        { "iid", Field::Iid },
        { "extra", Field::Extra },
        { "note", Field::Note },
        { "visited", Field::Visited },
        { "hidden", Field::Hidden },
        { "canpurge", Field::CanPurge },
        { "alerting", Field::Alerting },
    };
    for (const auto& [fieldName, field] : fields) {
        if (fieldName == name)
            return field;
    }
    return Field::None;
}

// A missing string reads as none rather than as empty text, so a script can tell an absent title
// from an empty one.
ScriptValue textOrNothing(const std::optional<std::string>& text)
{
    return text ? ScriptValue::fromText(*text) : ScriptValue::none();
}

}

ItemObject::ItemObject(ScriptContext& context, TeskDocument& document, TeskItem& item)
    : m_context(context)
    , m_document(document)
    , m_item(&item)
{ }

const ScriptClass& ItemObject::scriptClass() const
{
    static const ScriptClass& engineClass = ScriptClass::make("Item");
    return engineClass;
}

// Only the nine field names become host properties, and only when the resolver manages to define
// them.
bool ItemObject::onResolve(ScriptResolver& resolver, std::string_view name)
{
    return fieldNamed(name) != Field::None && resolver.defineHostProperty();
}

bool ItemObject::onGetProperty(ScriptContext&, std::string_view name, ScriptValue& value)
{
    std::lock_guard lock(m_document.itemLock());
    // A detached object leaves value as it was and still reports success.
    if (!m_item)
        return true;
    switch (fieldNamed(name)) {
    case Field::Text:
        value = textOrNothing(m_item->title());
        break;
    case Field::Url:
        value = textOrNothing(m_item->link());
        break;
    case Field::Iid:
        value = textOrNothing(m_item->iid());
        break;
    case Field::Extra:
        value = textOrNothing(m_item->extra());
        break;
    case Field::Note:
        value = textOrNothing(m_item->note());
        break;
    case Field::Visited:
        value = ScriptValue::boolean(m_item->visited());
        break;
    case Field::Hidden:
        value = ScriptValue::boolean(m_item->hidden());
        break;
    case Field::CanPurge:
        value = ScriptValue::boolean(m_item->canPurge());
        break;
    case Field::Alerting:
        value = ScriptValue::boolean(m_item->alerting());
        break;
    case Field::None:
        break;
    }
    return true;
}

bool ItemObject::onSetProperty(ScriptContext&, std::string_view name, const ScriptValue& value)
{
    // A value of the wrong kind changes nothing; the write itself still succeeds.
    std::lock_guard lock(m_document.itemLock());
    if (!m_item)
        return true;
    Field field = fieldNamed(name);
    // Text can set only the five text fields and booleans only the four flags: item.visited = 1 or
    // item.title = true changes nothing.
    if (value.is(ScriptValueKind::Text)) {
        const std::string& text = value.text();
        switch (field) {
        case Field::Text:
            m_item->setTitle(text);
            break;
        case Field::Url:
            m_item->setLink(text);
            break;
        case Field::Iid:
            m_item->setIid(text);
            break;
        case Field::Extra:
            m_item->setExtra(text);
            break;
        case Field::Note:
            m_item->setNote(text);
            break;
        default:
            break;
        }
    } else if (value.is(ScriptValueKind::Boolean)) {
        bool on = value.isTrue();
        switch (field) {
        case Field::Visited:
            m_item->setVisited(on);
            break;
        case Field::Hidden:
            m_item->setHidden(on);
            break;
        case Field::CanPurge:
            m_item->setCanPurge(on);
            break;
        case Field::Alerting:
            m_item->setAlerting(on);
            break;
        default:
            break;
        }
    }
    return true;
}

void ItemObject::itemClicked()
{
    // The work runs later on the engine thread, and only when it is handed a context.
    m_context.post([this](JSContext* cx) {
        if (cx)
            runClickHandler();
    });
}

void ItemObject::runClickHandler()
{
    ScriptValue handler;
    // onClick may be a function, called as this object's method, or text, evaluated as an event
    // script; a failed read or any other kind does nothing.
    if (!getProperty(m_context, "onClick", handler))
        return;
    if (handler.is(ScriptValueKind::Function))
        callMethod(m_context, "onClick");
    else if (handler.is(ScriptValueKind::Text))
        m_context.evaluate(handler.text(), ScriptStart::Event);
}

void ItemObject::itemDeleted()
{
    // Called under the item lock, on whatever thread deletes the item. The root goes on the
    // engine thread; until then this object stays alive, so the posted work may use it.
    m_item = nullptr;
    // Once unrooted the object can be collected, and its onFinalize then finds m_item null and
    // leaves the item alone.
    m_context.post([this](JSContext* cx) {
        if (cx)
            setRooted(m_context, false);
    });
}

void ItemObject::onFinalize()
{
    std::lock_guard lock(m_document.itemLock());
    // Clears the item's back pointer, so a later Items[i] makes a new object instead of returning
    // this freed one.
    if (m_item)
        m_item->setScriptItem(nullptr);
    m_item = nullptr;
}
