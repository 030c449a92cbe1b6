#pragma once

class ScriptJob;
class ScriptValue;

enum class ScriptJobType { Load = 1, Refresh = 2 };

// Told the result of each script job; implemented by a Tesk's script runtime.
class ScriptJobListener
{
public:
    virtual ~ScriptJobListener() = default;
    // On the worker that ran the job, after the evaluation; None when it failed.
    virtual void onScriptJobDone(ScriptJob&, const ScriptValue&) = 0;
    // Removes and deletes every queued job that has not started.
    virtual void dropWaitingJobs() = 0;
};
