#include "script/ScriptJob.h"

#include "core/Process.h"
#include "script/ScriptContext.h"
#include "script/ScriptDiagnostics.h"
#include "script/ScriptValue.h"

#include <ctime>

ScriptJob::ScriptJob(
    ScriptJobListener* listener, ScriptContext* context, const char* text, ScriptJobType type)
    : m_listener(listener)
    , m_context(context)
    , m_text(text ? text : "")
    , m_type(type)
{ }

void ScriptJob::run()
{
    // A detached job's owner may be gone: it tells no one, even while shutting down.
    ScriptContext* context = m_context;
    if (!context) {
        delete this;
        return;
    }
    if (Process::shuttingDown) {
        tell(ScriptValue::none());
        delete this;
        return;
    }
    context->jobStarted();
    m_startTime = static_cast<uint32_t>(std::time(nullptr));
    m_evaluating = true;
    ScriptValue result = context->evaluate(m_text, ScriptStart::Job, &m_cancelled);
    m_evaluating = false;
    tell(result);
    // The same context that was counted in, even when the owner detached the job meanwhile.
    delete this;
    context->jobEnded();
}

void ScriptJob::cancel()
{
    m_cancelled = true;
    if (ScriptContext* context = m_context)
        context->abort();
}

void ScriptJob::tell(const ScriptValue& result)
{
    if (m_listener)
        m_listener->onScriptJobDone(*this, result);
    if (ScriptDiagnostics* diagnostics = ScriptDiagnostics::installed())
        diagnostics->jobDone(*this, result);
}
