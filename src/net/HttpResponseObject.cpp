/*
 * All response objects share one script class, made on first use.
 */
#include "net/HttpResponseObject.h"

#include "script/ScriptClass.h"

const ScriptClass& HttpResponseObject::scriptClass() const
{
    static const ScriptClass& engineClass = ScriptClass::make("jsobj_HTTPResponse");
    return engineClass;
}
