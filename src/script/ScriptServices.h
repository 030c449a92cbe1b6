#pragma once

#include "script/ScriptMemoryBound.h"

class DeveloperConsole;
class RefreshWatcher;
class ScriptDiagnostics;
class ScriptEngine;
class UserMessages;

// What the scripts of a run are given, handed to each Tesk's script runtime and kept by its
// context: the engine they evaluate in (null: none, and only a Tesk whose script the host runs
// natively answers its jobs); the diagnostics they report to (null: none, as in Nimbrel, which
// keeps its Tesks' failures silent); the developer console that trace and alert write to in
// developer mode (null: standard error); what stops a Refresh job that runs past the run's time
// limit (null: no limit); the most memory each context's script may hold; the messages alert
// shows in developer mode (null: standard error only). Each outlives the contexts given it and
// their jobs.
struct ScriptServices
{
    ScriptEngine* engine { nullptr };
    ScriptDiagnostics* diagnostics { nullptr };
    DeveloperConsole* console { nullptr };
    RefreshWatcher* refreshWatcher { nullptr };
    ScriptMemoryBound memoryBound {};
    const UserMessages* messages { nullptr };
};
