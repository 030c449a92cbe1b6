/*
 * Gathers the script engine's callbacks for the runner. Each RunnerTesk is registered under its
 * script context; errors and messages go to the errors stream prefixed with the Tesk's file and
 * place; each ended job's outcome is recorded so that waiters can follow how many jobs have
 * settled. An outcome is stored in jobEnded but counted as settled only in jobDone, which finds
 * the Tesk through m_ending. m_mutex guards the maps and every Tesk's outcomes and settled count,
 * while m_writeMutex only keeps written lines whole.
 */
#include "runner/RunnerDiagnostics.h"

#include "docs/TeskDocument.h"
#include "net/UrlParts.h"
#include "script/ScriptContext.h"
#include "script/ScriptJob.h"
#include "script/ScriptValue.h"
#include "script/TeskScriptRuntime.h"

RunnerTesk::RunnerTesk(TeskDocument& document, ScriptLines lines)
    : document(document)
    , lines(std::move(lines))
{ }

namespace {

JobOutcome outcomeOf(const ScriptJob& job, const ScriptValue& value)
{
    JobOutcome outcome;
    // Any job that is not a Load job is taken as a Refresh.
    outcome.type = job.type() == ScriptJobType::Load ? JobOutcome::Type::Load : JobOutcome::Type::Refresh;
    switch (value.kind()) {
    case ScriptValueKind::None:
        outcome.kind = JobOutcome::Kind::None;
        break;
    case ScriptValueKind::Undefined:
        outcome.kind = JobOutcome::Kind::Undefined;
        break;
    case ScriptValueKind::Boolean:
        outcome.kind = JobOutcome::Kind::Boolean;
        break;
    case ScriptValueKind::Integer:
        outcome.kind = JobOutcome::Kind::Integer;
        break;
    case ScriptValueKind::Text:
        outcome.kind = JobOutcome::Kind::Text;
        // Only a text result keeps its text; every kind keeps the value.
        outcome.text = value.text();
        break;
    case ScriptValueKind::Object:
        outcome.kind = JobOutcome::Kind::Object;
        break;
    case ScriptValueKind::Function:
        outcome.kind = JobOutcome::Kind::Function;
        break;
    }
    outcome.value = value.value();
    return outcome;
}

// The engine's messages are UTF-8 made from script characters that were widened from bytes
// one by one: narrowed back to those bytes when every character fits in one.
std::string narrowed(std::string_view utf8)
{
    std::string bytes;
    for (size_t i = 0; i < utf8.size();) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            // Leads C2 and C3 cover U+0080 to U+00FF, the characters that came from single bytes;
            // anything else, such as a three-byte sequence, returns the whole message unchanged.
            bytes += char(lead);
            ++i;
        } else if (lead >= 0xC2 && lead <= 0xC3 && i + 1 < utf8.size()
            && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            // C3 A9 gives ((0xC3 & 0x1F) << 6) | 0x29 = 0xC0 | 0x29 = 0xE9, the original byte.
            bytes += char(((lead & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
            i += 2;
        } else {
            return std::string(utf8);
        }
    }
    return bytes;
}

// Single-line texts for standard error: line breaks inside a text are shown as such.
std::string oneLine(std::string_view text)
{
    std::string line;
    for (char c : text) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    return line;
}

}

RunnerDiagnostics::RunnerDiagnostics(std::FILE* errors)
    : m_errors(errors)
{ }

void RunnerDiagnostics::add(RunnerTesk& tesk)
{
    std::lock_guard guard(m_mutex);
    // Keyed by context, the only thing the engine's callbacks carry; adding again for the same
    // context replaces the entry.
    m_tesks[&TeskScriptRuntime::attachTo(tesk.document).context()] = &tesk;
}

RunnerTesk* RunnerDiagnostics::find(const ScriptContext* context) const
{
    // Callers hold m_mutex.
    auto found = m_tesks.find(context);
    return found == m_tesks.end() ? nullptr : found->second;
}

void RunnerDiagnostics::writeLine(const std::string& line)
{
    std::lock_guard guard(m_writeMutex);
    std::fputs(line.c_str(), m_errors);
    std::fputc('\n', m_errors);
    // Flushed after every line so messages appear as they happen.
    std::fflush(m_errors);
}

bool RunnerDiagnostics::waitForOutcomes(
    const RunnerTesk& tesk, size_t count, std::optional<Clock::time_point> deadline)
{
    std::unique_lock lock(m_mutex);
    auto done = [&] { return tesk.settled >= count; };
    if (!deadline) {
        // Without a deadline it waits as long as needed and always answers true.
        m_changed.wait(lock, done);
        return true;
    }
    // False when the deadline passes before the count is reached.
    return m_changed.wait_until(lock, *deadline, done);
}

bool RunnerDiagnostics::waitForAll(const std::vector<std::unique_ptr<RunnerTesk>>& tesks, size_t count,
    std::optional<Clock::time_point> deadline)
{
    std::unique_lock lock(m_mutex);
    auto done = [&] {
        for (const auto& tesk : tesks) {
            if (tesk->settled < count)
                return false;
        }
        return true;
    };
    if (!deadline) {
        m_changed.wait(lock, done);
        return true;
    }
    return m_changed.wait_until(lock, *deadline, done);
}

std::vector<JobOutcome> RunnerDiagnostics::outcomes(const RunnerTesk& tesk) const
{
    std::lock_guard guard(m_mutex);
    return tesk.outcomes;
}

bool RunnerDiagnostics::markTimedOut(RunnerTesk& tesk, size_t count)
{
    std::lock_guard guard(m_mutex);
    // Refuses when the job has already ended: with count 2 and two outcomes the Refresh is done
    // and no timeout is flagged.
    if (tesk.outcomes.size() >= count)
        return false;
    // Consumed by the next jobEnded for this Tesk.
    m_timedOut[&tesk] = true;
    return true;
}

void RunnerDiagnostics::forgetAll()
{
    std::lock_guard guard(m_mutex);
    m_tesks.clear();
    m_timedOut.clear();
    m_ending.clear();
    m_single = nullptr;
}

void RunnerDiagnostics::scriptFailed(ScriptContext& context, std::string_view message, int line, int)
{
    std::string where;
    std::string job;
    {
        std::lock_guard guard(m_mutex);
        RunnerTesk* tesk = find(&context);
        if (!tesk) {
            where = "script";
        } else {
            // With no outcome recorded yet, the failing job is the Load job; otherwise it is the
            // Refresh job.
            const bool refresh = !tesk->outcomes.empty();
            job = refresh ? "Refresh" : "Load";
            // Everything a Refresh job runs was compiled by the Load job, except its own text
            // "onRefresh ();", whose only errors are about onRefresh itself.
            if (refresh && line <= 1 && message.find("onRefresh") != std::string_view::npos)
                where = tesk->lines.locate(0);
            else
                where = tesk->lines.locate(line);
        }
    }
    // For example "<where>: error in the Load job: <message>", or with no job phrase when the
    // context is not registered.
    writeLine(where + ": error" + (job.empty() ? "" : " in the " + job + " job") + ": "
        + oneLine(narrowed(message)));
}

void RunnerDiagnostics::scriptMessage(ScriptContext& context, Message kind, std::string_view text)
{
    std::string name;
    {
        std::lock_guard guard(m_mutex);
        RunnerTesk* tesk = find(&context);
        name = tesk ? tesk->document.fileName() : "script";
    }
    writeLine(name + ": " + (kind == Message::Alert ? "alert" : "trace") + ": " + oneLine(text));
}

void RunnerDiagnostics::jobEnded(ScriptJob& job, const ScriptValue& value)
{
    // Taken before the runtime starts the next job, so that an error of that job is told as
    // its own and the outcomes stand in the order the jobs ran.
    JobOutcome outcome = outcomeOf(job, value);
    std::lock_guard guard(m_mutex);
    // A context never added, or forgotten by forgetAll, records nothing.
    RunnerTesk* tesk = find(job.context());
    if (!tesk)
        return;
    if (auto timedOut = m_timedOut.find(tesk); timedOut != m_timedOut.end() && timedOut->second) {
        outcome.timedOut = true;
        // Cleared so that later jobs of the same Tesk are not marked.
        timedOut->second = false;
    }
    tesk->outcomes.push_back(std::move(outcome));
    // Links the job to its Tesk until jobDone counts it as settled.
    m_ending[&job] = tesk;
}

void RunnerDiagnostics::jobDone(ScriptJob& job, const ScriptValue&)
{
    // Found by the job: it may have been detached from its context meanwhile.
    std::lock_guard guard(m_mutex);
    auto ending = m_ending.find(&job);
    if (ending == m_ending.end())
        return;
    ++ending->second->settled;
    m_ending.erase(ending);
    // notify_all because waitForAll and waitForOutcomes may wait on different conditions at once.
    m_changed.notify_all();
}

void RunnerDiagnostics::requestFailed(std::string_view url, std::string_view reason)
{
    std::string prefix;
    {
        std::lock_guard guard(m_mutex);
        // When m_single is set it names the Tesk; otherwise the Tesk is found from the script
        // context running on the calling thread, and with neither the line has no file prefix.
        const RunnerTesk* tesk = m_single;
        if (!tesk)
            tesk = find(ScriptContext::runningHere());
        if (tesk)
            prefix = tesk->document.fileName() + ": ";
    }
    // The URL passes through hidePassword, and it and the reason are each made single-line.
    writeLine(prefix + "HTTP request failed: " + oneLine(hidePassword(url)) + ": " + oneLine(reason));
}
