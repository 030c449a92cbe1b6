#pragma once

#include "docs/TeskDocument.h"
#include "script/ScriptContext.h"
#include "script/ScriptValue.h"

#include <string_view>

// A Tesk document made without a file; its script runs in its own context.
struct ScriptedTesk
{
    TeskDocument document { "scripted.tesk" };

    ScriptValue run(std::string_view text) { return document.scriptContext().evaluate(text); }
    std::string text(std::string_view script) { return run(script).text(); }
    bool isTrue(std::string_view script) { return run(script).isTrue(); }
    int32_t integer(std::string_view script) { return run(script).value(); }
};
