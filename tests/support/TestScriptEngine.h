#pragma once

#include "script/ScriptEngine.h"
#include "script/ScriptServices.h"

// The script engine of a test program: the engine library allows one per process, so every test
// of the program shares it. Made at first use; shut down when the program ends (by the script
// tests' environment, else by its destructor at exit).
inline ScriptEngine& testScriptEngine()
{
    static ScriptEngine engine;
    return engine;
}

// The services given, with the test program's engine to evaluate in.
inline ScriptServices withTestEngine(ScriptServices services = {})
{
    services.engine = &testScriptEngine();
    return services;
}
