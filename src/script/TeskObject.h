#pragma once

#include "script/ScriptDiagnostics.h"
#include "script/ScriptObject.h"

class EnginesObject;
class ItemsObject;
class PrefsObject;
class TeskDocument;

// The script's global object, "Tesk": the Tesk document as its script sees it. Its members
// (Tesk, Engines, Items, Prefs, alerting and the functions md5digest, base64encode,
// base64decode, garble, ungarble, requestRefresh, alert, trace) are made on first lookup.
class TeskObject final : public ScriptObject
{
public:
    explicit TeskObject(TeskDocument&);

    const ScriptClass& scriptClass() const override;
    TeskDocument& document() const { return m_document; }

protected:
    bool onResolve(ScriptResolver&, std::string_view name) override;
    bool onGetProperty(ScriptContext&, std::string_view name, ScriptValue&) override;
    bool onSetProperty(ScriptContext&, std::string_view name, const ScriptValue&) override;

private:
    bool md5digest(ScriptCall&);
    bool base64encode(ScriptCall&);
    bool base64decode(ScriptCall&);
    bool requestRefresh(ScriptCall&);
    bool alert(ScriptCall&);
    bool trace(ScriptCall&);
    // Hands a trace or alert text to the installed diagnostics; false when none is installed.
    bool tellDiagnostics(ScriptCall&, ScriptDiagnostics::Message);

    TeskDocument& m_document;
    // Members live as long as this object (see ScriptResolver::defineMember).
    EnginesObject* m_engines { nullptr };
    ItemsObject* m_items { nullptr };
    PrefsObject* m_prefs { nullptr };
};
