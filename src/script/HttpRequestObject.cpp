/*
 * Implements the HTTPRequest script object. send reads url, cached, headers and postdata from the
 * object's own properties and fetches through the client. It stores the result as a bound response
 * object in the request's response property. Without a client the FetchResult is empty, so the
 * response has no data, length 0, and send answers false.
 */
#include "script/HttpRequestObject.h"

#include <jsapi.h>

#include <memory>
#include <optional>
#include <string>

#include "net/HttpClient.h"
#include "net/ResponseHead.h"
#include "script/HttpResponseObject.h"
#include "script/ScriptCall.h"
#include "script/ScriptClass.h"
#include "script/ScriptContext.h"
#include "script/ScriptResolver.h"
#include "text/TextBuffer.h"

const ScriptClass& HttpRequestObject::scriptClass() const
{
    static const ScriptClass& engineClass = ScriptClass::make("HTTPRequest");
    return engineClass;
}

bool HttpRequestObject::onResolve(ScriptResolver& resolver, std::string_view name)
{
    if (name == "send")
        return resolver.defineFunction([this](ScriptCall& call) { return send(call); }, 0);
    return false;
}

// Answers true when a body came back; a request without a text url stops the script.
bool HttpRequestObject::send(ScriptCall& call)
{
    ScriptContext& context = call.context();
    ScriptValue url;
    // Returning false after setFailure stops the script rather than letting it go on with a false
    // result.
    if (!getProperty(context, "url", url) || !url.is(ScriptValueKind::Text)) {
        call.setResult(ScriptValue::boolean(false));
        call.setFailure("the request's url is not text");
        return false;
    }
    // The method follows postdata alone; a method property is read and left alone.
    ScriptValue method;
    getProperty(context, "method", method);
    DownloadCache* cache = nullptr;
    ScriptValue cached;
    // Only a boolean true turns the cache on; a truthy value such as 1 does not.
    if (getProperty(context, "cached", cached) && cached.is(ScriptValueKind::Boolean) && cached.isTrue())
        cache = m_cache;
    ScriptValue headerValue;
    std::optional<std::string_view> headers;
    // Headers and postdata that are not text are ignored, as if they were absent.
    if (getProperty(context, "headers", headerValue) && headerValue.is(ScriptValueKind::Text))
        headers = headerValue.text();
    ScriptValue postValue;
    std::optional<std::string_view> postData;
    if (getProperty(context, "postdata", postValue) && postValue.is(ScriptValueKind::Text))
        postData = postValue.text();

    FetchResult result
        = m_http ? m_http->fetch(url.text(), headers, postData, cache, &context.abortFlag()) : FetchResult {};

    auto owned = std::make_unique<HttpResponseObject>();
    HttpResponseObject* response = owned.get();
    // The response's ownership passes as in newRequest: kept by the unique_ptr until the bind
    // succeeds.
    if (!response->bind(context, "response", *this))
        return false;
    owned.release();
    // The text ends at the first zero byte; the length counts every byte.
    if (result.body)
        response->setProperty(context, "data", ScriptValue::fromText(result.body->c_str()));
    // Without a body the length is 0.
    response->setProperty(context, "length", ScriptValue::integer(result.body ? result.body->length() : 0));
    if (result.headers)
        response->setProperty(context, "headers", ScriptValue::fromText(result.headers->view()));
    // The response keeps the final address and the charset from the response headers, or an empty
    // charset when there are none.
    response->setOrigin(
        std::move(result.address), std::string(result.headers ? contentCharset(result.headers->view()) : ""));
    // The full body view goes in here, so bytes past a zero byte remain reachable even though data
    // stops there.
    if (result.body)
        response->keepBody(result.body->view());
    setProperty(context, "response", ScriptValue::fromObject(response));
    // True whenever a body came back, an empty one included.
    call.setResult(ScriptValue::boolean(result.body.has_value()));
    return true;
}
