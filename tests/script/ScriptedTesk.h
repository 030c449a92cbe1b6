#pragma once

#include "docs/TeskDocument.h"
#include "script/ScriptContext.h"
#include "script/ScriptValue.h"
#include "script/TeskScriptRuntime.h"
#include "support/TestScriptEngine.h"

#include <string_view>

// A Tesk document made without a file; its script runs in its own context, in the test program's
// engine, and reports to the script services given. Its jobs run on the pool when one is given, and wait in the queue
// otherwise.
struct ScriptedTesk
{
    ScriptedTesk() = default;
    explicit ScriptedTesk(JobPool& pool, ScriptServices services = {})
        : scriptServices(withTestEngine(services))
        , document("scripted.tesk", EngineServices { &pool })
    { }
    explicit ScriptedTesk(ScriptServices services)
        : scriptServices(withTestEngine(services))
    { }

    ScriptServices scriptServices { withTestEngine() };
    TeskDocument document { "scripted.tesk" };

    TeskScriptRuntime& runtime() { return TeskScriptRuntime::attachTo(document, scriptServices); }
    ScriptValue run(std::string_view text) { return runtime().context().evaluate(text); }
    std::string text(std::string_view script) { return run(script).text(); }
    bool isTrue(std::string_view script) { return run(script).isTrue(); }
    int32_t integer(std::string_view script) { return run(script).value(); }
};
