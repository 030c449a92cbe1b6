#pragma once

#include "script/ScriptMemoryBound.h"

class DeveloperConsole;
class RefreshWatcher;
class ScriptDiagnostics;

// Where the scripts of a run report, handed to each Tesk's script runtime and kept by its
// context: the diagnostics (null: none, as in Nimbrel, which keeps its Tesks' failures silent)
// and the developer console that trace and alert write to in developer mode (null: standard
// error), and what stops a Refresh job that runs past the run's time limit (null: no limit).
// Each outlives the contexts given it and their jobs. The memory bound is the most each of
// those contexts' scripts may hold.
struct ScriptServices
{
    ScriptDiagnostics* diagnostics { nullptr };
    DeveloperConsole* console { nullptr };
    RefreshWatcher* refreshWatcher { nullptr };
    ScriptMemoryBound memoryBound {};
};
