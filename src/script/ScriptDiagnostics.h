#pragma once

#include <string_view>

class ScriptContext;
class ScriptJob;
class ScriptValue;

// Where the script host reports what Nimbrel itself keeps silent: compile errors and uncaught
// exceptions, the texts of trace and alert, and the end of every script job. Nimbrel gives its
// scripts none and behaves exactly as without this hook; the nimbrel-tesk runner gives its
// Tesks' runtimes one (through ScriptServices) to tell Tesk authors. With a sink, trace and
// alert hand their text to it (and answer true) instead of writing to the developer console
// or showing a message box.
//
// Calls come on the thread that ran the script (a context's engine thread, or the worker of a
// job); the sink outlives the contexts and jobs that report to it.
class ScriptDiagnostics
{
public:
    enum class Message { Trace, Alert };

    virtual ~ScriptDiagnostics() = default;

    // An evaluation in the context failed with a compile error or an uncaught exception. The
    // line counts from 1 in the text that was compiled (the Tesk's script for everything
    // defined by its Load job); 0 when the engine gives none.
    virtual void scriptFailed(ScriptContext&, std::string_view message, int line, int column) = 0;
    virtual void scriptMessage(ScriptContext&, Message, std::string_view text) = 0;
    // A job ended, before its listener is told the value: the next job the listener starts
    // cannot have begun yet.
    virtual void jobEnded(ScriptJob&, const ScriptValue&) { }
    // A job ended, after its listener was told the value.
    virtual void jobDone(ScriptJob&, const ScriptValue&) = 0;
};
