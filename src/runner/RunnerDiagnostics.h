#pragma once

#include "net/HttpFailureSink.h"
#include "runner/RunnerReport.h"
#include "runner/ScriptLines.h"
#include "script/ScriptDiagnostics.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class TeskDocument;

// One Tesk the runner runs: its document, where its script stands in its file, and how its
// jobs ended.
struct RunnerTesk
{
    RunnerTesk(TeskDocument&, ScriptLines);

    TeskDocument& document;
    ScriptLines lines;
    // Guarded by the diagnostics' lock. The outcomes in the order the jobs ran, each taken
    // before the next job could start; `settled` counts those whose end the document has
    // taken in (its refresh time, its purge), which the runner waits for.
    std::vector<JobOutcome> outcomes;
    size_t settled { 0 };
};

// Tells the author what Nimbrel keeps silent, on standard error: compile errors and uncaught
// exceptions with their line in the Tesk file, trace and alert texts, and failed HTTP
// requests. It also collects how each job of the registered Tesks ended, so that the runner
// can wait for them. Given to the Tesks' script runtimes and to the run's HTTP client; lives
// for the life of the process.
class RunnerDiagnostics final : public ScriptDiagnostics, public HttpFailureSink
{
public:
    using Clock = std::chrono::steady_clock;

    explicit RunnerDiagnostics(std::FILE* errors);

    // What the run's script runtimes are made with: this object as their diagnostics.
    // Before the Tesk's first job is queued.
    void add(RunnerTesk&);

    // Waits until the Tesk's jobs have `count` settled outcomes, or the deadline passes (none
    // waits without limit). Answers whether they have.
    bool waitForOutcomes(const RunnerTesk&, size_t count, std::optional<Clock::time_point> deadline);
    // Waits until every Tesk has `count` settled outcomes, or the deadline passes (none waits
    // without limit). Answers whether they have.
    bool waitForAll(const std::vector<std::unique_ptr<RunnerTesk>>&, size_t count,
        std::optional<Clock::time_point> deadline = std::nullopt);
    std::vector<JobOutcome> outcomes(const RunnerTesk&) const;
    // Marks the Tesk's outcome number `count` as stopped by the runner's time limit, unless it
    // has come in meanwhile; answers whether it marked it.
    bool markTimedOut(RunnerTesk&, size_t count);
    // The Tesks are about to go: nothing refers to them any more.
    void forgetAll();

    // HTTP failures carry the file name of the Tesk whose script made the request; in a run of
    // one Tesk, every failure carries its name.
    void setSingleTesk(const RunnerTesk* tesk)
    {
        std::lock_guard guard(m_mutex);
        m_single = tesk;
    }

    void scriptFailed(ScriptContext&, std::string_view message, int line, int column) override;
    void scriptMessage(ScriptContext&, Message, std::string_view text) override;
    void jobEnded(ScriptJob&, const ScriptValue&) override;
    void jobDone(ScriptJob&, const ScriptValue&) override;
    void requestFailed(std::string_view url, std::string_view reason) override;

private:
    RunnerTesk* find(const ScriptContext*) const;
    void writeLine(const std::string&);

    std::FILE* m_errors;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::unordered_map<const ScriptContext*, RunnerTesk*> m_tesks;
    std::unordered_map<const RunnerTesk*, bool> m_timedOut;
    // Jobs that have ended and whose listener is being told.
    std::unordered_map<const ScriptJob*, RunnerTesk*> m_ending;
    const RunnerTesk* m_single { nullptr };
    std::mutex m_writeMutex;
};
