#pragma once

#include "core/Job.h"
#include "script/ScriptJobListener.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class ScriptContext;
class RefreshWatcher;
class ScriptDiagnostics;
class ScriptValue;

// Evaluates a script text in a Tesk's context. A script worker (kind 32) takes it, hands the
// evaluation to the context's engine thread and waits, so the number of script workers bounds
// how many scripts evaluate at once. The job deletes itself at the end of run().
class ScriptJob final : public Job
{
public:
    static constexpr const char* refreshText = "onRefresh ();";

    // The text is not owned: it must outlive the job (the document's script, or a constant).
    ScriptJob(ScriptJobListener*, ScriptContext*, const char* text, ScriptJobType);

    void run() override;
    JobKind kind() const override { return JobKind::Script; }

    ScriptJobType type() const { return m_type; }
    // True while the engine evaluates the text.
    bool isEvaluating() const { return m_evaluating; }
    // Seconds since 1970, set when the evaluation starts; 0 before.
    uint32_t startTime() const { return m_startTime; }
    ScriptContext* context() const { return m_context; }
    // Clears the context reference. Answers whether the job had started: then it has counted
    // itself into its context (which waits for it when it closes) and tells its listener when it
    // ends; otherwise it does nothing at all, and when it runs it deletes itself at once, so a
    // job in the pool must not be touched after detach answers false.
    bool detach();
    // Stops the job: one that has not started reports None without evaluating; a running one
    // is stopped through its context's abort. Any thread.
    void cancel();

private:
    // The context's diagnostics that the job ended, its listener, then the diagnostics again.
    void tell(const ScriptValue&);

    ScriptJobListener* m_listener;
    // The context's, kept for a job that ends after it was detached.
    ScriptDiagnostics* m_diagnostics;
    // The context's: what stops a Refresh job that runs past the run's limit (null: nothing).
    RefreshWatcher* m_refreshWatcher;
    // Held while the job counts itself in and while it is detached.
    std::mutex m_startMutex;
    std::atomic<ScriptContext*> m_context;
    bool m_started { false }; // guarded by m_startMutex
    const char* m_text;
    ScriptJobType m_type;
    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_evaluating { false };
    std::atomic<uint32_t> m_startTime { 0 };
};
