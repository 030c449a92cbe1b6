/*
 * This is the Tesk global object that a context's scripts run against. Its resolve hook defines
 * names lazily on first lookup: a self reference, three member objects, the alerting host
 * property, and helper functions. Each member object is made once and kept, so a later resolve of
 * the same name defines that same object again. alert and trace first hand their text to the
 * context's diagnostics. Without diagnostics they act only in developer mode, writing to the
 * console, and alert also shows a message box. The file also defines ScriptContext::globalObject,
 * which treats the context's global as a TeskObject.
 */
#include "script/TeskObject.h"

#include "core/Process.h"
#include "core/UserMessage.h"
#include "docs/RefreshRunner.h"
#include "docs/TeskDocument.h"
#include "script/DeveloperConsole.h"
#include "script/EnginesObject.h"
#include "script/ItemsObject.h"
#include "script/PrefsObject.h"
#include "script/ScriptCall.h"
#include "script/ScriptClass.h"
#include "script/ScriptContext.h"
#include "script/ScriptDiagnostics.h"
#include "script/ScriptJob.h"
#include "script/ScriptResolver.h"
#include "text/Base64.h"
#include "text/Md5Digest.h"

namespace {

// What requestRefresh sets the document's countdown to, in ticks.
constexpr int32_t requestedRefreshTicks = 20;

}

// The static_cast holds only when the context's global was bound from a TeskObject.
TeskObject& ScriptContext::globalObject()
{
    return static_cast<TeskObject&>(*m_global);
}

TeskObject::TeskObject(TeskDocument& document)
    : m_document(document)
{ }

const ScriptClass& TeskObject::scriptClass() const
{
    // Kind::Global lets the class be bound with bindGlobal. The local static makes the class once,
    // on the first call.
    static const ScriptClass& engineClass = ScriptClass::make("Tesk", ScriptClass::Kind::Global);
    return engineClass;
}

bool TeskObject::onResolve(ScriptResolver& resolver, std::string_view name)
{
    // The global names itself, so scripts can write Tesk.x as well as x.
    if (name == "Tesk")
        return resolver.defineObject(*this);
    if (name == "Engines") {
        // A repeated resolve of the name defines the object already made instead of a second one,
        // so the script keeps seeing the same member.
        if (m_engines)
            return resolver.defineObject(*m_engines);
        // defineMember answers null when the member cannot be made. m_engines then stays null, the
        // return converts to false, and a later lookup tries again.
        m_engines = resolver.defineMember(std::make_unique<EnginesObject>(m_document));
        return m_engines;
    }
    if (name == "Items") {
        if (m_items)
            return resolver.defineObject(*m_items);
        m_items = resolver.defineMember(std::make_unique<ItemsObject>(m_document));
        return m_items;
    }
    if (name == "Prefs") {
        if (m_prefs)
            return resolver.defineObject(*m_prefs);
        m_prefs = resolver.defineMember(std::make_unique<PrefsObject>(m_document));
        return m_prefs;
    }
    // FIXME: "Setup" joins here with the Tesk setup dialog and its tab and component objects.
    if (name == "alerting")
        return resolver.defineHostProperty();
    // The aliases share one handler each, and every function declares an arity of 1.
    if (name == "md5digest")
        return resolver.defineFunction([this](ScriptCall& call) { return md5digest(call); }, 1);
    if (name == "base64encode" || name == "garble")
        return resolver.defineFunction([this](ScriptCall& call) { return base64encode(call); }, 1);
    if (name == "base64decode" || name == "ungarble")
        return resolver.defineFunction([this](ScriptCall& call) { return base64decode(call); }, 1);
    if (name == "requestRefresh")
        return resolver.defineFunction([this](ScriptCall& call) { return requestRefresh(call); }, 1);
    if (name == "alert")
        return resolver.defineFunction([this](ScriptCall& call) { return alert(call); }, 1);
    if (name == "trace")
        return resolver.defineFunction([this](ScriptCall& call) { return trace(call); }, 1);
    return false;
}

// Other names leave value None, which answers the engine's own value. Returning true lets the
// script go on.
bool TeskObject::onGetProperty(ScriptContext&, std::string_view name, ScriptValue& value)
{
    if (name == "alerting")
        value = ScriptValue::boolean(m_document.alerting());
    return true;
}

// A false or non-Boolean write is ignored but still answers true, so the assignment never stops
// the script.
bool TeskObject::onSetProperty(ScriptContext&, std::string_view name, const ScriptValue& value)
{
    // A script may raise the alert; only the user clears it.
    if (name == "alerting" && value.isTrue())
        m_document.setAlerting(true);
    return true;
}

bool TeskObject::md5digest(ScriptCall& call)
{
    // A non-text argument answers false instead of throwing.
    if (!call.isText(0)) {
        call.setResult(ScriptValue::boolean(false));
        return true;
    }
    call.setResult(ScriptValue::fromText(md5Hex(call.argument(0).text())));
    return true;
}

bool TeskObject::base64encode(ScriptCall& call)
{
    if (!call.isText(0)) {
        call.setResult(ScriptValue::boolean(false));
        return true;
    }
    call.setResult(ScriptValue::fromText(base64Encode(call.argument(0).text())));
    return true;
}

bool TeskObject::base64decode(ScriptCall& call)
{
    // decoded stays empty both for a non-text argument and for input that base64Decode rejects,
    // and both answer false.
    std::optional<std::string> decoded;
    if (call.isText(0))
        decoded = base64Decode(call.argument(0).text());
    call.setResult(decoded ? ScriptValue::fromText(std::move(*decoded)) : ScriptValue::boolean(false));
    return true;
}

bool TeskObject::requestRefresh(ScriptCall& call)
{
    // The argument is ignored, and the call always answers true.
    m_document.setCountdown(requestedRefreshTicks);
    call.setResult(ScriptValue::boolean(true));
    return true;
}

bool TeskObject::alert(ScriptCall& call)
{
    // When diagnostics exist they take the text in any mode, and nothing is shown or written here.
    // A non-text argument skips them.
    if (call.isText(0) && tellDiagnostics(call, ScriptDiagnostics::Message::Alert))
        return true;
    // Without diagnostics, only developer mode shows anything.
    if (!Process::developer || !call.isText(0)) {
        call.setResult(ScriptValue::boolean(false));
        return true;
    }
    // The script waits until the box is dismissed; the box itself lives on the user-interface
    // thread.
    const UserMessages* messages = call.context().services().messages;
    (messages ? *messages : UserMessages()).show("TeskScript - alert", call.argument(0).text());
    // This runs after the box is dismissed. With no console, the text goes to standard error.
    DeveloperConsole::write(call.context().services().console, call.argument(0).text());
    call.setResult(ScriptValue::boolean(true));
    return true;
}

bool TeskObject::trace(ScriptCall& call)
{
    if (call.isText(0) && tellDiagnostics(call, ScriptDiagnostics::Message::Trace))
        return true;
    if (!Process::developer || !call.isText(0)) {
        call.setResult(ScriptValue::boolean(false));
        return true;
    }
    // trace only writes to the console and never shows a box.
    DeveloperConsole::write(call.context().services().console, call.argument(0).text());
    call.setResult(ScriptValue::boolean(true));
    return true;
}

bool TeskObject::tellDiagnostics(ScriptCall& call, ScriptDiagnostics::Message message)
{
    // This answers false when there are no diagnostics, so the caller falls back. Callers check
    // first that argument 0 is text, since text() is read here unchecked.
    ScriptDiagnostics* diagnostics = call.context().services().diagnostics;
    if (!diagnostics)
        return false;
    diagnostics->scriptMessage(call.context(), message, call.argument(0).text());
    call.setResult(ScriptValue::boolean(true));
    return true;
}
