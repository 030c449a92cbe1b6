/*
 * Defines the script object named HTTP or TeskFood on the resolver and answers whether it was
 * defined; any other name gives false.
 */
#include "net/NetworkEngines.h"

#include <jsapi.h>

#include <memory>

#include "net/HttpObject.h"
#include "net/TeskFoodObject.h"
#include "script/ScriptResolver.h"

bool resolveNetworkEngine(ScriptResolver& resolver, std::string_view name, TeskDocument* document)
{
    if (name == "HTTP")
        return resolver.defineMember(std::make_unique<HttpObject>()) != nullptr;
    if (name == "TeskFood")
        return resolver.defineMember(std::make_unique<TeskFoodObject>(document)) != nullptr;
    return false;
}
