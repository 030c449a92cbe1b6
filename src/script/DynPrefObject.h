#pragma once

#include "script/ScriptObject.h"

struct DynamicPreference;
class TeskDocument;

// A "DynPref": one of the Tesk's stored settings. It reads the setting's name and value while
// the setting exists; once the setting is deleted it is detached and reads as an ordinary
// object.
class DynPrefObject final : public ScriptObject
{
public:
    DynPrefObject(TeskDocument&, DynamicPreference& record);

    const ScriptClass& scriptClass() const override;

protected:
    bool onResolve(ScriptResolver&, std::string_view name) override;
    bool onGetProperty(ScriptContext&, std::string_view name, ScriptValue&) override;
    void onFinalize() override;

private:
    // The record when it is still this object's; under the settings' lock.
    DynamicPreference* attachedRecord() const;

    TeskDocument& m_document;
    // Compared, never read, unless it is still in the document's list.
    DynamicPreference* m_record;
};
