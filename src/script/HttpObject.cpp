/*
 * The HTTP script object resolves a single name, newRequest. That name defines a function that
 * builds an HTTPRequest sharing this object's client and cache.
 */
#include "script/HttpObject.h"

#include <jsapi.h>

#include <memory>

#include "script/HttpRequestObject.h"
#include "script/ScriptCall.h"
#include "script/ScriptClass.h"
#include "script/ScriptResolver.h"

const ScriptClass& HttpObject::scriptClass() const
{
    static const ScriptClass& engineClass = ScriptClass::make("HTTP");
    return engineClass;
}

bool HttpObject::onResolve(ScriptResolver& resolver, std::string_view name)
{
    if (name == "newRequest")
        return resolver.defineFunction([this](ScriptCall& call) { return newRequest(call); }, 0);
    return false;
}

bool HttpObject::newRequest(ScriptCall& call)
{
    ScriptContext& context = call.context();
    auto owned = std::make_unique<HttpRequestObject>(m_http, m_cache);
    HttpRequestObject* request = owned.get();
    // If binding fails, the unique_ptr still owns the request and deletes it; once bound,
    // ownership passes to the script side, so it is released.
    if (!request->bind(context, "HTTPRequest", *this))
        return false;
    owned.release();
    const ScriptValue& url = call.argument(0);
    // The url is set only when an argument was given and it is neither None nor a function.
    if (call.count() > 0 && !url.is(ScriptValueKind::None) && !url.is(ScriptValueKind::Function))
        request->setProperty(context, "url", url);
    call.setResult(ScriptValue::fromObject(request));
    return true;
}
