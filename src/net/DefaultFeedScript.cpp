#include "net/DefaultFeedScript.h"

#include <optional>
#include <string>

#include "docs/TeskDocument.h"
#include "docs/TextBuffer.h"
#include "net/HttpClient.h"
#include "net/TeskFoodReader.h"
#include "script/ScriptJob.h"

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
    FetchResult result = HttpClient::fetch(*address, headers, std::nullopt, UseCache::No, &aborted);
    if (!result.body)
        return ScriptValue::boolean(false);
    // So is TeskFood.process, which reads the response's data: the body up to its first zero.
    if (aborted)
        return ScriptValue::none();
    TeskFoodReader::read(m_document, std::string_view(result.body->c_str()));
    return ScriptValue::boolean(true);
}
