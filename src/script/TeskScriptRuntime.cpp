#include "script/TeskScriptRuntime.h"

#include "core/JobPool.h"
#include "docs/TeskDocument.h"
#include "script/DefaultFeedScript.h"
#include "script/ScriptContext.h"
#include "script/ScriptValue.h"
#include "script/TeskObject.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

TeskScriptRuntime::TeskScriptRuntime(TeskDocument& document, ScriptServices services)
    : m_document(document)
    , m_context(std::make_unique<ScriptContext>(std::make_unique<TeskObject>(document), services))
{
    // A document may have read its file before it was given its runtime.
    scriptTextChanged();
}

TeskScriptRuntime::~TeskScriptRuntime()
{
    // Detached jobs do nothing when they run; the context stops the running one and waits for it.
    {
        std::lock_guard guard(m_jobs.lock());
        for (ScriptJob* job : m_jobs.snapshot())
            job->detach();
    }
    dropWaitingJobs();
    m_context->close();
}

RefreshRunnerFactory TeskScriptRuntime::factory(ScriptServices services)
{
    return [services](TeskDocument& document) -> std::unique_ptr<RefreshRunner> {
        return std::make_unique<TeskScriptRuntime>(document, services);
    };
}

TeskScriptRuntime& TeskScriptRuntime::attachTo(TeskDocument& document, ScriptServices services)
{
    if (TeskScriptRuntime* runtime = of(document))
        return *runtime;
    auto runtime = std::make_unique<TeskScriptRuntime>(document, services);
    TeskScriptRuntime& attached = *runtime;
    document.setRefreshRunner(std::move(runtime));
    return attached;
}

TeskScriptRuntime* TeskScriptRuntime::of(const TeskDocument& document)
{
    return dynamic_cast<TeskScriptRuntime*>(document.refreshRunner());
}

TeskObject& TeskScriptRuntime::teskObject() const
{
    return m_context->globalObject();
}

void TeskScriptRuntime::scriptTextChanged()
{
    // A Tesk running the default script needs no engine state of its own.
    if (m_document.scriptText() && !m_document.hasOwnScript())
        m_context->setNativeScript(std::make_unique<DefaultFeedScript>(m_document));
}

void TeskScriptRuntime::appendLocked(ScriptJob* job)
{
    m_jobs.append(job);
    m_document.tickSoon();
    if (m_jobs.count() == 1) {
        if (JobPool* pool = m_document.services().jobPool)
            pool->post(job);
    }
}

void TeskScriptRuntime::queueLoad()
{
    const std::optional<std::string>& text = m_document.scriptText();
    if (!text)
        return;
    auto* job = new ScriptJob(this, m_context.get(), text->c_str(), ScriptJobType::Load);
    std::lock_guard guard(m_jobs.lock());
    appendLocked(job);
}

void TeskScriptRuntime::queueRefresh()
{
    std::lock_guard guard(m_jobs.lock());
    if (!m_context->isAborted()) {
        for (ScriptJob* job : m_jobs.snapshot()) {
            if (job->type() == ScriptJobType::Refresh)
                return;
        }
    }
    appendLocked(new ScriptJob(this, m_context.get(), ScriptJob::refreshText, ScriptJobType::Refresh));
}

void TeskScriptRuntime::cancelRefresh()
{
    std::lock_guard guard(m_jobs.lock());
    std::vector<ScriptJob*> jobs = m_jobs.snapshot();
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i]->type() != ScriptJobType::Refresh)
            continue;
        if (i == 0) {
            // The head may be in the pool still: cancelled, it reports without running.
            jobs[i]->cancel();
        } else {
            m_jobs.remove(jobs[i]);
            delete jobs[i];
        }
    }
}

std::optional<uint32_t> TeskScriptRuntime::evaluationStart() const
{
    std::lock_guard guard(m_jobs.lock());
    for (ScriptJob* job : m_jobs.snapshot()) {
        if (job->isEvaluating())
            return job->startTime();
    }
    return std::nullopt;
}

void TeskScriptRuntime::stopAllJobs()
{
    // Until the queue is empty: detach every job, take out those that have not started (the
    // head is in the pool already and deletes itself when it runs), then stop what runs; a
    // started job takes itself out when it ends.
    for (;;) {
        {
            std::lock_guard guard(m_jobs.lock());
            if (m_jobs.count() == 0)
                break;
            for (int i = static_cast<int>(m_jobs.count()) - 1; i >= 0; --i) {
                ScriptJob* job = m_jobs.at(static_cast<uint32_t>(i));
                if (!job->detach()) {
                    m_jobs.removeAt(static_cast<uint32_t>(i));
                    if (i > 0)
                        delete job;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_context->abort();
    }
}

void TeskScriptRuntime::onScriptJobDone(ScriptJob& job, const ScriptValue& value)
{
    m_document.markJustRan();
    {
        std::lock_guard guard(m_jobs.lock());
        if (job.type() == ScriptJobType::Refresh && value.is(ScriptValueKind::Boolean))
            m_document.refreshFinished(value.isTrue());
        m_jobs.remove(&job);
        m_context->collectGarbage(GarbageCollection::Normal);
        if (ScriptJob* next = m_jobs.at(0)) {
            if (JobPool* pool = m_document.services().jobPool)
                pool->post(next);
        }
    }
    m_document.repaint();
    m_document.markJustRan();
}

void TeskScriptRuntime::dropWaitingJobs()
{
    std::lock_guard guard(m_jobs.lock());
    while (m_jobs.count() > 1) {
        ScriptJob* job = m_jobs.at(1);
        m_jobs.removeAt(1);
        delete job;
    }
}
