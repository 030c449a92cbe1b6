/*
 * Makes the network members of the Engines object on demand. HTTP gets the document's HTTP client
 * and download cache, and TeskFood gets the document. With a null document, HTTP has neither
 * client nor cache.
 */
#include "script/NetworkEngines.h"

#include <jsapi.h>

#include <memory>

#include "docs/TeskDocument.h"
#include "script/HttpObject.h"
#include "script/ScriptResolver.h"
#include "script/TeskFoodObject.h"

bool resolveNetworkEngine(ScriptResolver& resolver, std::string_view name, TeskDocument* document)
{
    if (name == "HTTP") {
        const HttpClient* http = document ? document->services().http : nullptr;
        DownloadCache* cache = document ? document->services().downloadCache : nullptr;
        return resolver.defineMember(std::make_unique<HttpObject>(http, cache)) != nullptr;
    }
    if (name == "TeskFood")
        return resolver.defineMember(std::make_unique<TeskFoodObject>(document)) != nullptr;
    return false;
}
