#include "script/EnginesObject.h"

#include "script/ScriptClass.h"

const ScriptClass& EnginesObject::scriptClass() const
{
    static const ScriptClass& engineClass = ScriptClass::make("Engines");
    return engineClass;
}

bool EnginesObject::onResolve(ScriptResolver&, std::string_view)
{
    return false;
}
