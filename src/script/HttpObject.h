#pragma once

#include "script/ScriptObject.h"

class DownloadCache;
class ScriptCall;

// Engines.HTTP: makes HTTPRequest objects.
class HttpObject final : public ScriptObject
{
public:
    // The cache (null: none) serves the requests that ask for it.
    explicit HttpObject(DownloadCache* cache)
        : m_cache(cache)
    { }

    const ScriptClass& scriptClass() const override;

protected:
    bool onResolve(ScriptResolver&, std::string_view name) override;

private:
    // newRequest (url): a new request, bound as this object's "HTTPRequest"; its url is the
    // argument, whatever its kind.
    bool newRequest(ScriptCall&);

    DownloadCache* m_cache;
};
