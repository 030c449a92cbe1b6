#include "script/ScriptJob.h"

#include "core/Process.h"
#include "script/RefreshWatcher.h"
#include "script/ScriptContext.h"
#include "script/ScriptDiagnostics.h"
#include "script/ScriptValue.h"

#include <ctime>

ScriptJob::ScriptJob(
    ScriptJobListener* listener, ScriptContext* context, const char* text, ScriptJobType type)
    : m_listener(listener)
    , m_diagnostics(context ? context->services().diagnostics : nullptr)
    , m_refreshWatcher(
          context && type == ScriptJobType::Refresh ? context->services().refreshWatcher : nullptr)
    , m_context(context)
    , m_text(text ? text : "")
    , m_type(type)
{ }

void ScriptJob::run()
{
    // A detached job's owner may be gone: it tells no one, even while shutting down. A job
    // that goes on counts itself in first, so that its context, and the owner closing it,
    // wait for it to end.
    ScriptContext* context = nullptr;
    {
        std::lock_guard guard(m_startMutex);
        context = m_context;
        if (context) {
            context->jobStarted();
            m_started = true;
        }
    }
    if (!context) {
        delete this;
        return;
    }
    ScriptValue result;
    if (!Process::shuttingDown) {
        m_startTime = static_cast<uint32_t>(std::time(nullptr));
        m_evaluating = true;
        if (m_refreshWatcher)
            m_refreshWatcher->watch(*this, m_listener);
        result = context->evaluate(m_text, ScriptStart::Job, &m_cancelled);
        if (m_refreshWatcher)
            m_refreshWatcher->unwatch(*this);
        m_evaluating = false;
    }
    tell(result);
    // The same context that was counted in, even when the owner detached the job meanwhile.
    delete this;
    context->jobEnded();
}

bool ScriptJob::detach()
{
    std::lock_guard guard(m_startMutex);
    m_context = nullptr;
    return m_started;
}

void ScriptJob::cancel()
{
    m_cancelled = true;
    if (ScriptContext* context = m_context)
        context->abort();
}

void ScriptJob::tell(const ScriptValue& result)
{
    if (m_diagnostics)
        m_diagnostics->jobEnded(*this, result);
    if (m_listener)
        m_listener->onScriptJobDone(*this, result);
    if (m_diagnostics)
        m_diagnostics->jobDone(*this, result);
}
