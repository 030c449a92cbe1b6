/*
 * Gives the Engines script object its class and resolves each property name through the network
 * engine resolver, with this document.
 */
#include "script/EnginesObject.h"

#include "script/NetworkEngines.h"
#include "script/ScriptClass.h"

const ScriptClass& EnginesObject::scriptClass() const
{
    static const ScriptClass& engineClass = ScriptClass::make("Engines");
    return engineClass;
}

bool EnginesObject::onResolve(ScriptResolver& resolver, std::string_view name)
{
    return resolveNetworkEngine(resolver, name, &m_document);
}
