/*
 * Downloads a grab tile through the HTTP client and cache, returning the body as a string or none
 * when the download gives nothing.
 */
#include "presentation/HttpGrabTileFetcher.h"

#include "text/TextBuffer.h"
#include "net/HttpClient.h"

std::optional<std::string> HttpGrabTileFetcher::fetch(std::string_view url)
{
    std::optional<TextBuffer> body = m_http.download(url, m_cache, nullptr);
    if (!body)
        return std::nullopt;
    return body->toString();
}
