#include "script/NetworkEngines.h"

#include <jsapi.h>

#include <memory>

#include "script/HttpObject.h"
#include "script/ScriptResolver.h"
#include "script/TeskFoodObject.h"

bool resolveNetworkEngine(ScriptResolver& resolver, std::string_view name, TeskDocument* document)
{
    if (name == "HTTP")
        return resolver.defineMember(std::make_unique<HttpObject>()) != nullptr;
    if (name == "TeskFood")
        return resolver.defineMember(std::make_unique<TeskFoodObject>(document)) != nullptr;
    return false;
}
