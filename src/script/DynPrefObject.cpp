#include "script/DynPrefObject.h"

#include "docs/DynamicPreference.h"
#include "docs/TeskDocument.h"
#include "script/ScriptClass.h"
#include "script/ScriptResolver.h"

#include <mutex>

DynPrefObject::DynPrefObject(TeskDocument& document, DynamicPreference& record)
    : m_document(document)
    , m_record(&record)
{ }

const ScriptClass& DynPrefObject::scriptClass() const
{
    static const ScriptClass& engineClass = ScriptClass::make("DynPref");
    return engineClass;
}

bool DynPrefObject::onResolve(ScriptResolver& resolver, std::string_view name)
{
    return (name == "name" || name == "value") && resolver.defineHostProperty();
}

DynamicPreference* DynPrefObject::attachedRecord() const
{
    // The record may be gone: it is looked at only while it is still in the list, and a new
    // record made where a deleted one was is not this object's.
    if (!m_document.dynamicPreferences().contains(m_record) || m_record->scriptObject != this)
        return nullptr;
    return m_record;
}

bool DynPrefObject::onGetProperty(ScriptContext&, std::string_view name, ScriptValue& value)
{
    std::lock_guard lock(m_document.dynamicPreferences().lock());
    DynamicPreference* record = attachedRecord();
    if (!record)
        return true;
    if (name == "name")
        value = ScriptValue::fromText(record->name);
    else if (name == "value")
        value = ScriptValue::fromText(record->value);
    return true;
}

void DynPrefObject::onFinalize()
{
    std::lock_guard lock(m_document.dynamicPreferences().lock());
    if (DynamicPreference* record = attachedRecord())
        record->scriptObject = nullptr;
}
