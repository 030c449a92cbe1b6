#pragma once

#include "core/LockedList.h"
#include "docs/RefreshRunner.h"
#include "script/ScriptJob.h"
#include "script/ScriptServices.h"

#include <memory>

class ScriptContext;
class TeskDocument;
class TeskObject;

// The script of one Tesk: its context (whose global object is the Tesk object) and the queue
// of its jobs, each owned while queued. Only the head job is ever in the pool, so the Tesk
// never runs two jobs at once. The document owns its runtime and deletes it first.
class TeskScriptRuntime final : public RefreshRunner, public ScriptJobListener
{
public:
    // The script reports to the services' diagnostics and console.
    explicit TeskScriptRuntime(TeskDocument&, ScriptServices = {});
    // Detaches the jobs, drops the waiting ones and closes the context, which stops the running
    // job and waits for it.
    ~TeskScriptRuntime() override;
    TeskScriptRuntime(const TeskScriptRuntime&) = delete;
    TeskScriptRuntime& operator=(const TeskScriptRuntime&) = delete;

    // What a collection or the runner gives to the documents it makes; their scripts report to
    // the services.
    static RefreshRunnerFactory factory(ScriptServices = {});
    // The document's runtime, made with the services and given to it when it has none yet (one
    // it has keeps its own).
    static TeskScriptRuntime& attachTo(TeskDocument&, ScriptServices = {});
    // The document's runtime; null when it has none.
    static TeskScriptRuntime* of(const TeskDocument&);

    TeskDocument& document() const { return m_document; }
    ScriptContext& context() const { return *m_context; }
    TeskObject& teskObject() const;
    LockedList<ScriptJob>& jobs() const { return m_jobs; }

    void scriptTextChanged() override;
    void queueLoad() override;
    void queueRefresh() override;
    void cancelRefresh() override;
    bool hasQueuedJobs() const override { return m_jobs.count() > 0; }
    std::optional<uint32_t> evaluationStart() const override;
    void stopAllJobs() override;

    // After a job: a Refresh answering a boolean tells the document how it went; then the next
    // queued job goes to the pool.
    void onScriptJobDone(ScriptJob&, const ScriptValue&) override;
    // Deletes every queued job but the head, which may be in the pool already.
    void dropWaitingJobs() override;

private:
    // Appends the job and posts it when it is the head; the queue's lock is held.
    void appendLocked(ScriptJob*);

    TeskDocument& m_document;
    mutable LockedList<ScriptJob> m_jobs;
    std::unique_ptr<ScriptContext> m_context;
};
