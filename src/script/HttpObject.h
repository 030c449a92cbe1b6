#pragma once

#include "script/ScriptObject.h"

class DownloadCache;
class HttpClient;
class ScriptCall;

// Engines.HTTP: makes HTTPRequest objects.
class HttpObject final : public ScriptObject
{
public:
    // The requests go through the client (null: none, each answers as a failed connection);
    // the cache (null: none) serves those that ask for it.
    HttpObject(const HttpClient* http, DownloadCache* cache)
        : m_http(http)
        , m_cache(cache)
    { }

    const ScriptClass& scriptClass() const override;

protected:
    bool onResolve(ScriptResolver&, std::string_view name) override;

private:
    // newRequest (url): a new request, bound as this object's "HTTPRequest"; its url is the
    // argument, whatever its kind.
    bool newRequest(ScriptCall&);

    const HttpClient* m_http;
    DownloadCache* m_cache;
};
