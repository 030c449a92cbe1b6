#pragma once

#include "script/ScriptValue.h"

#include <atomic>
#include <optional>
#include <string_view>

// A script the host runs without the engine. It answers the jobs of a Tesk that runs it with
// exactly the results, items, requests and state that evaluating its text would give, so that
// such a Tesk needs no engine state of its own (see ScriptContext::setNativeScript).
class NativeScript
{
public:
    virtual ~NativeScript() = default;

    // The script's text. When engine state is made for the Tesk after all, this text is
    // evaluated there first, so that the engine holds what the script defines.
    virtual std::string_view text() const = 0;
    // The value of evaluating `job` in a context where this script was evaluated (a Load job's
    // text is the script itself), or nothing when it does not know the text: the engine then
    // evaluates it. `aborted` is the context's abort flag: what stops the script stops this.
    // Called on the worker of the job.
    virtual std::optional<ScriptValue> evaluate(std::string_view job, const std::atomic<bool>& aborted) = 0;
};
