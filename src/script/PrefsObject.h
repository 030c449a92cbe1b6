#pragma once

#include "script/ScriptObject.h"

class TeskDocument;

// The Tesk object's "Prefs": the Tesk's own stored settings (getPref, setPref, delPref, length,
// and Prefs[i], a DynPref object per setting) and its configured locations (contentsource,
// referer, defaultlink, refreshrate).
class PrefsObject final : public ScriptObject
{
public:
    explicit PrefsObject(TeskDocument& document)
        : m_document(document)
    { }

    const ScriptClass& scriptClass() const override;

protected:
    bool onResolve(ScriptResolver&, std::string_view name) override;
    bool onResolveElement(ScriptResolver&, uint32_t index) override;
    bool onGetProperty(ScriptContext&, std::string_view name, ScriptValue&) override;
    bool onSetProperty(ScriptContext&, std::string_view name, const ScriptValue&) override;
    bool onGetElement(ScriptContext&, uint32_t index, ScriptValue&) override;

private:
    bool getPref(ScriptCall&);
    bool setPref(ScriptCall&);
    bool delPref(ScriptCall&);

    TeskDocument& m_document;
};
