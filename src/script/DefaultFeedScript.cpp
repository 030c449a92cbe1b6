#include "script/DefaultFeedScript.h"

#include <optional>
#include <string>

#include "docs/TeskDocument.h"
#include "docs/TeskFoodReader.h"
#include "net/HttpClient.h"
#include "net/ResponseHead.h"
#include "script/ScriptJob.h"
#include "text/TextBuffer.h"

DefaultFeedScript::DefaultFeedScript(TeskDocument& document)
    : m_document(document)
{ }

std::string_view DefaultFeedScript::text() const
{
    return TeskDocument::DefaultScript;
}

std::optional<ScriptValue> DefaultFeedScript::evaluate(std::string_view job, const std::atomic<bool>& aborted)
{
    // The script's only statement is the function's declaration.
    if (job == text())
        return ScriptValue::undefined();
    if (job == ScriptJob::refreshText)
        return refresh(aborted);
    return std::nullopt;
}

ScriptValue DefaultFeedScript::refresh(const std::atomic<bool>& aborted)
{
    // An abort before the script starts stops it on entering onRefresh.
    if (aborted)
        return ScriptValue::none();
    std::optional<std::string> address = m_document.contentSource();
    if (!address)
        return ScriptValue::boolean(false);
    // newRequest and send are host functions: an abort fails them on entry.
    if (aborted)
        return ScriptValue::none();
    std::optional<std::string> headers;
    if (std::optional<std::string> referrer = m_document.referrer())
        headers = "Referer: " + *referrer + "\n";
    // Without a client the request fails as a connection that could not be made.
    const HttpClient* http = m_document.services().http;
    FetchResult result
        = http ? http->fetch(*address, headers, std::nullopt, nullptr, &aborted) : FetchResult {};
    if (!result.body)
        return ScriptValue::boolean(false);
    // So is TeskFood.process, which reads the response as fetched (see HttpResponseObject) and
    // stops when the reading is aborted.
    if (aborted)
        return ScriptValue::none();
    const std::string_view charset
        = result.headers ? contentCharset(result.headers->view()) : std::string_view();
    if (TeskFoodReader::read(m_document, result.body->view(), { result.address, charset }, &aborted).aborted)
        return ScriptValue::none();
    return ScriptValue::boolean(true);
}
