/*
 * Serves the Prefs object. Five host properties read the settings count and the document's
 * locations; only defaultlink and refreshrate can be written, and writes to the others are
 * accepted and ignored. Indexed reads hand out one DynPrefObject per stored setting, kept on its
 * record so repeated reads share it, with the records' own lock held for that lookup. getPref,
 * setPref and delPref work on settings by name.
 */
#include "script/PrefsObject.h"

#include "docs/DynamicPreference.h"
#include "docs/TeskDocument.h"
#include "script/DynPrefObject.h"
#include "script/ScriptCall.h"
#include "script/ScriptClass.h"
#include "script/ScriptResolver.h"
#include "script/ScriptValueConversion.h"

#include <mutex>

namespace {

// The refresh periods a Tesk file may give, in minutes.
constexpr int32_t shortestRefresh = 1;
// Writes to refreshrate outside 1 to 50000 minutes are ignored: 0 or 60000 leave the rate
// unchanged, while 30 sets it.
constexpr int32_t longestRefresh = 50000;

// An absent location reads as undefined, not as empty text.
ScriptValue textOrUndefined(const std::optional<std::string>& text)
{
    return text ? ScriptValue::fromText(*text) : ScriptValue::undefined();
}

}

const ScriptClass& PrefsObject::scriptClass() const
{
    static const ScriptClass& engineClass = ScriptClass::make("Prefs");
    return engineClass;
}

bool PrefsObject::onResolve(ScriptResolver& resolver, std::string_view name)
{
    if (name == "length" || name == "contentsource" || name == "referer" || name == "defaultlink"
        || name == "refreshrate")
        return resolver.defineHostProperty();
    if (name == "getPref")
        return resolver.defineFunction([this](ScriptCall& call) { return getPref(call); }, 1);
    if (name == "setPref")
        return resolver.defineFunction([this](ScriptCall& call) { return setPref(call); }, 2);
    if (name == "delPref")
        return resolver.defineFunction([this](ScriptCall& call) { return delPref(call); }, 1);
    return false;
}

bool PrefsObject::onResolveElement(ScriptResolver& resolver, uint32_t)
{
    return resolver.defineHostProperty();
}

bool PrefsObject::onGetProperty(ScriptContext&, std::string_view name, ScriptValue& value)
{
    // Counts every stored setting, the same records Prefs[i] indexes into.
    if (name == "length")
        value = ScriptValue::integer(static_cast<int32_t>(m_document.dynamicPreferences().count()));
    else if (name == "contentsource")
        value = textOrUndefined(m_document.contentSource());
    else if (name == "referer")
        value = textOrUndefined(m_document.referrer());
    else if (name == "defaultlink")
        value = textOrUndefined(m_document.defaultLink());
    else if (name == "refreshrate")
        value = ScriptValue::integer(static_cast<int32_t>(m_document.refreshMinutes()));
    return true;
}

bool PrefsObject::onSetProperty(ScriptContext&, std::string_view name, const ScriptValue& value)
{
    if (name == "defaultlink" && value.is(ScriptValueKind::Text)) {
        m_document.setDefaultLink(value.text());
    } else if (name == "refreshrate" && value.is(ScriptValueKind::Integer)) {
        // Only the periods a Tesk file may give: a negative or huge number would overflow the
        // refresh arithmetic.
        if (value.value() >= shortestRefresh && value.value() <= longestRefresh)
            m_document.setRefreshMinutes(static_cast<uint32_t>(value.value()));
    }
    return true;
}

bool PrefsObject::onGetElement(ScriptContext& context, uint32_t index, ScriptValue& value)
{
    const DynamicPreferences& records = m_document.dynamicPreferences();
    std::lock_guard lock(records.lock());
    // at gives null past the end, which reads as no value while still reporting success.
    DynamicPreference* record = records.at(index);
    if (!record)
        return true;
    auto* object = static_cast<DynPrefObject*>(record->scriptObject);
    if (!object) {
        auto made = std::make_unique<DynPrefObject>(m_document, *record);
        // If bind fails, the made object is freed and the record keeps null, so the next read
        // tries again; false passes the failure on to the engine.
        if (!made->bind(context, "DynPref", *this))
            return false;
        object = made.release();
        record->scriptObject = object;
    }
    value = ScriptValue::fromObject(object);
    return true;
}

bool PrefsObject::getPref(ScriptCall& call)
{
    std::optional<std::string> value;
    // A missing setting or a non-text name reads as empty text, so a script cannot tell an unset
    // setting from an empty one.
    if (call.isText(0))
        value = m_document.dynamicPreferences().value(call.argument(0).text());
    call.setResult(ScriptValue::fromText(value.value_or("")));
    return true;
}

bool PrefsObject::setPref(ScriptCall& call)
{
    call.setResult(ScriptValue::boolean(false));
    // Needs a non-empty text name and a second argument actually passed, so setPref("a") fails.
    if (call.count() < 2 || !call.isText(0) || call.argument(0).text().empty())
        return true;
    // None stands for what does not convert (null, plain objects, fractions, symbols), not
    // for undefined: storing it as "undefined" would lose the value without a word.
    const ScriptValue& given = call.argument(1);
    std::optional<std::string> value
        = given.is(ScriptValueKind::None) ? std::nullopt : scriptValueToText(given);
    if (!value)
        return true;
    // A stored setting also marks the document changed.
    m_document.dynamicPreferences().set(call.argument(0).text(), *value);
    m_document.markChanged();
    call.setResult(ScriptValue::boolean(true));
    return true;
}

bool PrefsObject::delPref(ScriptCall& call)
{
    if (!call.isText(0)) {
        call.setResult(ScriptValue::boolean(false));
        return true;
    }
    // Any text name is removed, found or not, and the result is true either way.
    m_document.dynamicPreferences().remove(call.argument(0).text());
    call.setResult(ScriptValue::boolean(true));
    return true;
}
