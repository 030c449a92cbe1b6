/*
 * Runs one Tesk file from start to finish: it reads the file's bytes, opens the optional state
 * file, builds the run environment with an optional proxy, restores or creates the document, runs
 * the Load job and the requested Refresh jobs, prints the report and writes the state back. run
 * drives the private steps in that order. openState must come before the environment, which takes
 * the state's settings. The document is reset before the environment shuts down. Exit code 2 means
 * the run could not start, and 1 means a failed outcome or a state file that could not be written.
 */
#include "runner/TeskRun.h"

#include "core/Files.h"
#include "core/Ticker.h"
#include "docs/TeskDocument.h"
#include "docs/TeskStateCodec.h"
#include "markup/MarkupNode.h"
#include "markup/TagId.h"
#include "net/UrlParts.h"
#include "runner/RunnerDiagnostics.h"
#include "runner/RunnerEnvironment.h"
#include "runner/RunnerOptions.h"
#include "runner/RunnerReport.h"
#include "runner/StateFile.h"
#include "script/ScriptContext.h"
#include "script/TeskObject.h"
#include "script/TeskScriptRuntime.h"
#include "text/TextBuffer.h"

#include <chrono>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The folder (ending with "/") and the file name of a path.
void splitPath(const std::string& path, std::string& folder, std::string& name)
{
    // The last slash splits the path: "a/b.tesk" gives folder "a/" and name "b.tesk", while a path
    // ending in "/" gives an empty name.
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        // A bare name such as "b.tesk" is taken from the current folder, as "./".
        folder = "./";
        name = path;
    } else {
        folder = path.substr(0, slash + 1);
        name = path.substr(slash + 1);
    }
}

}

TeskRun::TeskRun(
    const RunnerOptions& options, RunnerDiagnostics& diagnostics, std::FILE* output, std::FILE* errors)
    : m_options(options)
    , m_diagnostics(diagnostics)
    , m_output(output)
    , m_errors(errors)
{ }

int TeskRun::run()
{
    // Taken before the file is read, so the summary's seconds cover the whole run.
    const auto started = Clock::now();
    std::string folder;
    std::string fileName;
    splitPath(m_options.path, folder, fileName);
    TextBuffer fileBytes;
    // An empty name (the path ends in "/") is refused the same way as a file that cannot be read.
    if (fileName.empty() || !readWholeFile(m_options.path, fileBytes)) {
        std::fprintf(m_errors, "nimbrel-tesk: cannot read the Tesk file %s\n", m_options.path.c_str());
        return 2;
    }
    std::unique_ptr<StateFile> state;
    // Leaves state null when no state file is given; it fails only when the file exists but cannot
    // be read.
    if (!openState(state))
        return 2;
    // Without a state file the environment gets no settings to use.
    RunnerEnvironment environment(1, state ? &state->settings() : nullptr, &m_diagnostics);
    // Checked before any document exists; since the environment is already built, it must be shut
    // down on this path too.
    if (m_options.proxy && !environment.useProxy(*m_options.proxy)) {
        std::fprintf(m_errors, "nimbrel-tesk: the proxy address %s names no host\n",
            hidePassword(*m_options.proxy).c_str());
        environment.shutDown();
        return 2;
    }
    // The entry is matched by file name alone, so a Tesk of the same name in another folder gets
    // the same entry.
    const MarkupNode* entry = state ? state->entryFor(fileName) : nullptr;
    std::unique_ptr<TeskDocument> document = openDocument(folder, fileName, state.get(), entry, environment);
    if (!document) {
        environment.shutDown();
        return 2;
    }
    // Without an entry, the Tesk counts as shown.
    document->setShownWithoutTile(entry ? entry->boolAt(true, TagId::visible) : true);

    // A Tesk without script text runs with an empty string as its script.
    const std::string script = document->scriptText().value_or(std::string());
    RunnerTesk tesk(*document, ScriptLines(fileName, fileBytes.view(), script, document->hasOwnScript()));
    // Registered before the jobs start, so their outcomes are collected for this Tesk.
    m_diagnostics.add(tesk);
    m_diagnostics.setSingleTesk(&tesk);
    runJobs(tesk);
    int exitCode = report(tesk, started);

    // The state is written even after failed jobs; a failed write turns an exit code of 0 into 1.
    if (state) {
        // Only this document's entry is replaced; other Tesks' entries stay because the file was
        // opened with Others::Keep.
        state->setDocuments({ document.get() });
        if (!state->write()) {
            std::fprintf(m_errors, "nimbrel-tesk: cannot write the state file %s\n", state->path().c_str());
            exitCode = 1;
        }
    }
    // The document goes before the engine ends: its context ends on its own engine thread.
    m_diagnostics.forgetAll();
    document.reset();
    // The environment shuts down after the document has been reset above.
    environment.shutDown();
    return exitCode;
}

bool TeskRun::openState(std::unique_ptr<StateFile>& state) const
{
    // No state file requested: success, with state left null.
    if (!m_options.stateFile)
        return true;
    state = std::make_unique<StateFile>(*m_options.stateFile, StateFile::Others::Keep);
    // A missing file counts as success: values start from their defaults and the file is written
    // after the run.
    if (state->read() != StateFile::ReadOutcome::Unreadable)
        return true;
    std::fprintf(m_errors, "nimbrel-tesk: cannot read the state file %s as a preferences file\n",
        m_options.stateFile->c_str());
    return false;
}

std::unique_ptr<TeskDocument> TeskRun::openDocument(const std::string& folder, const std::string& fileName,
    const StateFile* state, const MarkupNode* entry, RunnerEnvironment& environment) const
{
    // Restored from its state entry when the state file holds one, as Nimbrel restores a Tesk
    // at start; otherwise as a Tesk newly found in the Tesk folder.
    const uint32_t now = currentTime();
    std::unique_ptr<TeskDocument> document;
    // The entry is read in the file's own format (earlier or current).
    if (state && entry)
        document = TeskStateCodec::read(*entry, state->format(), folder, now, environment.services());
    // Also covers an entry that the codec could not turn into a document.
    if (!document)
        document = std::make_unique<TeskDocument>(fileName, environment.services());
    // The collection and the script runtime are attached before loadFile.
    document->setCollection(&environment.collection());
    TeskScriptRuntime::attachTo(*document, environment.scriptServices(&m_diagnostics));
    // False here means the file holds no markup element, as the message says.
    if (document->loadFile(folder))
        return document;
    std::fprintf(m_errors, "nimbrel-tesk: %s holds no Tesk (no markup element)\n", m_options.path.c_str());
    return nullptr;
}

void TeskRun::runJobs(RunnerTesk& tesk)
{
    // The counts are cumulative: Load is outcome 1 and refresh i is outcome i + 2, so with two
    // refreshes the waits are for 1, 2 and 3 outcomes.
    tesk.document.queueLoad();
    waitForJob(tesk, 1);
    for (int i = 0; i < m_options.refreshes; ++i) {
        tesk.document.startRefresh();
        waitForJob(tesk, size_t(i) + 2);
    }
}

// Each job may run for the time limit; then its script is stopped as "Stop Refresh" stops it
// and the job ends as a failed evaluation.
void TeskRun::waitForJob(RunnerTesk& tesk, size_t count)
{
    // Without a time limit the deadline stays empty and the wait has no end.
    std::optional<Clock::time_point> deadline;
    if (m_options.timeoutSeconds)
        deadline = Clock::now()
            + std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(*m_options.timeoutSeconds));
    // Both the deadline wait and markTimedOut must fail and succeed in turn before the script is
    // stopped. The last wait, with no deadline, lets the aborted job record its outcome so the
    // next count stays in step.
    if (!m_diagnostics.waitForOutcomes(tesk, count, deadline) && m_diagnostics.markTimedOut(tesk, count)) {
        std::fprintf(m_errors, "%s: stopped: the script ran longer than %g seconds\n",
            tesk.document.fileName().c_str(), *m_options.timeoutSeconds);
        // Aborting the document's script context stops the running job at its next host call.
        TeskScriptRuntime::attachTo(tesk.document).context().abort();
        m_diagnostics.waitForOutcomes(tesk, count, std::nullopt);
    }
}

int TeskRun::report(RunnerTesk& tesk, Clock::time_point started)
{
    for (const std::string& line : RunnerReport::itemLines(tesk.document))
        std::fprintf(m_output, "%s\n", line.c_str());
    std::vector<JobOutcome> outcomes = m_diagnostics.outcomes(tesk);
    // Seconds since run began, file reading included.
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::fprintf(m_output, "%s\n", RunnerReport::summaryLine(tesk.document, outcomes, seconds).c_str());
    std::fflush(m_output);
    // With no refreshes, success means the Load job gave any outcome kind other than None;
    // otherwise the last Refresh must have returned true. No outcomes at all gives 1.
    if (m_options.refreshes == 0)
        return !outcomes.empty() && outcomes.back().kind != JobOutcome::Kind::None ? 0 : 1;
    return !outcomes.empty() && outcomes.back().returnedTrue() ? 0 : 1;
}
