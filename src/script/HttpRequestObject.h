#pragma once

#include "script/ScriptObject.h"

class DownloadCache;
class HttpClient;
class ScriptCall;

// A request a script prepares with plain properties (url, postdata, headers, cached) and
// performs with send (), on the script's own thread; send attaches the HTTPResponse as the
// request's "response". Aborting the Tesk's script cuts a request waiting for its server.
class HttpRequestObject final : public ScriptObject
{
public:
    // Sent through the client (null: none, the request answers as a failed connection). A
    // request with cached set true answers from the cache and fills it (null: no cache).
    HttpRequestObject(const HttpClient* http, DownloadCache* cache)
        : m_http(http)
        , m_cache(cache)
    { }

    const ScriptClass& scriptClass() const override;

protected:
    bool onResolve(ScriptResolver&, std::string_view name) override;

private:
    bool send(ScriptCall&);

    const HttpClient* m_http;
    DownloadCache* m_cache;
};
