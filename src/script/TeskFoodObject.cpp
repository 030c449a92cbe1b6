#include "script/TeskFoodObject.h"

#include <jsapi.h>

#include "docs/TeskFoodReader.h"
#include "script/HttpResponseObject.h"
#include "script/ScriptCall.h"
#include "script/ScriptClass.h"
#include "script/ScriptContext.h"
#include "script/ScriptResolver.h"

TeskFoodObject::TeskFoodObject(TeskDocument* document)
    : m_document(document)
{ }

const ScriptClass& TeskFoodObject::scriptClass() const
{
    static const ScriptClass& engineClass = ScriptClass::make("TeskFood");
    return engineClass;
}

bool TeskFoodObject::onResolve(ScriptResolver& resolver, std::string_view name)
{
    if (name == "process")
        return resolver.defineFunction([this](ScriptCall& call) { return process(call); }, 0);
    return false;
}

// True once a document was read, whatever it held; false for anything but a text or a
// response with text data. A response is read as fetched (its whole body in the encoding it
// declares, its links against its address); an abort stops the reading and the script.
bool TeskFoodObject::process(ScriptCall& call)
{
    call.setResult(ScriptValue::boolean(false));
    const ScriptValue& argument = call.argument(0);
    ScriptValue data;
    HttpResponseObject* response = nullptr;
    if (argument.is(ScriptValueKind::Text)) {
        data = argument;
    } else if (argument.is(ScriptValueKind::Object)) {
        response = dynamic_cast<HttpResponseObject*>(argument.object());
        if (!response || !response->getProperty(call.context(), "data", data))
            return true;
    }
    if (!data.is(ScriptValueKind::Text) || !m_document)
        return true;
    std::string_view bytes = data.text();
    FeedOrigin origin;
    if (response) {
        bytes = response->bodyFor(bytes);
        origin = { response->address(), response->charset() };
    }
    if (TeskFoodReader::read(*m_document, bytes, origin, &call.context().abortFlag()).aborted)
        return false;
    call.setResult(ScriptValue::boolean(true));
    return true;
}
