#pragma once

#include "script/ScriptValue.h"

#include <cstddef>
#include <string>
#include <vector>

class ScriptContext;
class ScriptObject;

// One call of a host function: its converted arguments and its result, which starts as
// undefined. A handler answering false stops the calling script with no exception.
class ScriptCall
{
public:
    ScriptCall(ScriptContext& context, ScriptObject& self, std::vector<ScriptValue> arguments)
        : m_context(context)
        , m_self(self)
        , m_arguments(std::move(arguments))
    { }

    ScriptContext& context() const { return m_context; }
    ScriptObject& self() const { return m_self; }
    size_t count() const { return m_arguments.size(); }
    // None beyond the last argument.
    const ScriptValue& argument(size_t index) const
    {
        static const ScriptValue missing;
        return index < m_arguments.size() ? m_arguments[index] : missing;
    }
    bool isText(size_t index) const { return argument(index).is(ScriptValueKind::Text); }

    ScriptValue& result() { return m_result; }
    void setResult(ScriptValue result) { m_result = std::move(result); }

    // Why a handler that answers false stops the script; the installed diagnostics get it with
    // the function's name and the script line, so that a Tesk author sees what went wrong.
    void setFailure(std::string reason) { m_failure = std::move(reason); }
    const std::string& failure() const { return m_failure; }

private:
    ScriptContext& m_context;
    ScriptObject& m_self;
    std::vector<ScriptValue> m_arguments;
    ScriptValue m_result { ScriptValue::undefined() };
    std::string m_failure;
};
