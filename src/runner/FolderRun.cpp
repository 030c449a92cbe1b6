/*
 * Runs every Tesk file of a folder once without the interface. run opens the folder and the
 * optional state file, rebuilds the documents in restore order, loads them, queues every Load job
 * and then every Refresh job, waits, prints one JSON line per Tesk and a summary, and writes the
 * state back. The document list and the running list are parallel only for Tesks that loaded, so
 * reporting walks the second with its own index. Diagnostics are keyed by each Tesk's script
 * context and are cleared before the environment shuts down.
 */
#include "runner/FolderRun.h"

#include "core/Files.h"
#include "core/Lock.h"
#include "core/LockedList.h"
#include "core/Ticker.h"
#include "docs/TeskDocument.h"
#include "docs/TeskRestoreOrder.h"
#include "docs/TeskStateCodec.h"
#include "markup/MarkupNode.h"
#include "markup/TagId.h"
#include "prefs/Settings.h"
#include "runner/JsonText.h"
#include "runner/RunnerDiagnostics.h"
#include "runner/RunnerEnvironment.h"
#include "runner/RunnerOptions.h"
#include "runner/RunnerReport.h"
#include "runner/StateFile.h"
#include "runner/TeskRun.h"
#include "script/ScriptContext.h"
#include "script/ScriptJob.h"
#include "script/TeskScriptRuntime.h"
#include "text/TextBuffer.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

// A Tesk of the folder and what the run needs of it.
struct FolderRun::FolderTesk
{
    // Owned here until run releases it at the end instead of destroying it.
    std::unique_ptr<TeskDocument> document;
    // Whether loadFile succeeded; only a loaded Tesk has an entry in the running list, so
    // reportTesks uses this to know whether to take the next entry.
    bool loaded { false };
};

FolderRun::FolderRun(
    const RunnerOptions& options, RunnerDiagnostics& diagnostics, std::FILE* output, std::FILE* errors)
    : m_options(options)
    , m_diagnostics(diagnostics)
    , m_output(output)
    , m_errors(errors)
{ }

void FolderRun::waitWithTimeLimit(const RunningTesks& tesks)
{
    // The option's seconds, possibly fractional such as 2.5, as a steady-clock duration; only
    // reached when timeoutSeconds is set.
    const auto limit = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(*m_options.timeoutSeconds));
    // When each Tesk's job was first seen evaluating, and which of its jobs that was.
    std::vector<std::optional<Clock::time_point>> since(tesks.size());
    // The job number being timed for each Tesk, 1 for Load and 2 for Refresh, or 0 when none is.
    std::vector<size_t> watched(tesks.size(), 0);
    // Polls every 50 ms until every Tesk has settled two jobs, looking each round at which job
    // each Tesk is evaluating.
    while (!m_diagnostics.waitForAll(tesks, 2, Clock::now() + std::chrono::milliseconds(50))) {
        const auto now = Clock::now();
        for (size_t i = 0; i < tesks.size(); ++i) {
            RunnerTesk& tesk = *tesks[i];
            // The job due is one past the outcomes recorded: none means Load (1), one means
            // Refresh (2); with two the Tesk is finished and skipped.
            const size_t job = m_diagnostics.outcomes(tesk).size() + 1;
            if (job > 2)
                continue;
            bool evaluating = false;
            {
                // The head job is read under the job list's own lock, held only for this check.
                LockedList<ScriptJob>& jobs = TeskScriptRuntime::attachTo(tesk.document).jobs();
                std::lock_guard guard(jobs.lock());
                ScriptJob* head = jobs.at(0);
                evaluating = head && head->isEvaluating();
            }
            // Timing restarts whenever a Tesk is idle or has moved to another job: a Load first
            // seen evaluating at t sets watched to 1 and since to t, and when the Refresh is first
            // seen evaluating watched becomes 2 and since the new moment, so each job gets the
            // whole limit.
            if (!evaluating || watched[i] != job) {
                watched[i] = evaluating ? job : 0;
                since[i] = evaluating ? std::optional<Clock::time_point>(now) : std::nullopt;
                continue;
            }
            // markTimedOut refuses when the job's outcome has already arrived, so a job that ended
            // just now is neither reported nor aborted; clearing since while watched keeps the job
            // number means the same job is aborted at most once.
            if (since[i] && now - *since[i] > limit && m_diagnostics.markTimedOut(tesk, job)) {
                std::fprintf(m_errors, "%s: stopped: the script ran longer than %g seconds\n",
                    tesk.document.fileName().c_str(), *m_options.timeoutSeconds);
                TeskScriptRuntime::attachTo(tesk.document).context().abort();
                since[i].reset();
            }
        }
    }
}

int FolderRun::run()
{
    const auto started = Clock::now();
    const std::string folder = openFolder();
    std::unique_ptr<StateFile> state;
    // Exit code 2 for an unreadable folder or a root folder or state file that cannot be used,
    // distinct from 1 for failing Tesks.
    if (folder.empty() || !openState(state))
        return 2;
    // Without a root folder there are no settings, and every file of the folder starts as a new
    // Tesk.
    RunnerEnvironment environment(m_options.threads, state ? &state->settings() : nullptr, &m_diagnostics);
    std::vector<FolderTesk> tesks = restoreTesks(folder, state.get(), environment);
    RunningTesks running = loadTesks(folder, tesks, environment);
    refreshOnce(running);

    const Totals totals = reportTesks(tesks, running);
    int exitCode = totals.failures ? 1 : 0;
    // A failed write makes the exit code 1 even when every Tesk succeeded.
    if (state && !writeState(*state, tesks))
        exitCode = 1;
    reportSummary(totals, tesks.size(), started);

    // The engine ends every context on its own thread; the documents are left to the process's
    // end, which follows at once.
    m_diagnostics.forgetAll();
    environment.shutDown();
    for (FolderTesk& tesk : tesks)
        (void)tesk.document.release();
    return exitCode;
}

std::string FolderRun::openFolder() const
{
    std::string folder = m_options.path;
    if (folder.empty() || !folderExists(folder)) {
        std::fprintf(m_errors, "nimbrel-tesk: cannot read the folder %s\n", m_options.path.c_str());
        return {};
    }
    // Lets folder + fileName form each file's path.
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

bool FolderRun::openState(std::unique_ptr<StateFile>& state) const
{
    if (!m_options.rootFolder)
        return true;
    if (!folderExists(*m_options.rootFolder) && !createFolders(*m_options.rootFolder)) {
        std::fprintf(
            m_errors, "nimbrel-tesk: cannot make the root folder %s\n", m_options.rootFolder->c_str());
        return false;
    }
    // Entries whose file is not in the folder are dropped, as Nimbrel drops them.
    state = std::make_unique<StateFile>(*m_options.rootFolder + "/preferences.xml", StateFile::Others::Drop);
    // Only an unreadable file fails; any other read outcome continues with what the state holds.
    if (state->read() == StateFile::ReadOutcome::Unreadable) {
        std::fprintf(m_errors, "nimbrel-tesk: cannot read %s as a preferences file\n", state->path().c_str());
        return false;
    }
    return true;
}

std::vector<FolderRun::FolderTesk> FolderRun::restoreTesks(
    const std::string& folder, StateFile* state, RunnerEnvironment& environment) const
{
    // The order Nimbrel's collection restores and adds them in at start.
    const std::vector<std::string> names = TeskRestoreOrder::teskFiles(folder);
    // One timestamp shared by every restored entry.
    const uint32_t now = currentTime();
    std::vector<FolderTesk> tesks;
    std::vector<std::string> restored;
    if (state) {
        for (const MarkupNode* entry : TeskRestoreOrder::entries(state->settings().root(), names)) {
            std::unique_ptr<TeskDocument> document
                = TeskStateCodec::read(*entry, state->format(), folder, now, environment.services());
            // An entry the codec cannot read is skipped; its file is then absent from restored and
            // is added below as a new Tesk.
            if (!document)
                continue;
            restored.push_back(document->fileName());
            // An entry without the visible flag counts as visible.
            document->setShownWithoutTile(entry->boolAt(true, TagId::visible));
            FolderTesk tesk;
            tesk.document = std::move(document);
            tesks.push_back(std::move(tesk));
        }
    }
    // Files with no restored Tesk are appended after the restored ones, as fresh documents.
    for (const std::string& name : TeskRestoreOrder::filesWithoutTesk(names, restored)) {
        FolderTesk tesk;
        tesk.document = std::make_unique<TeskDocument>(name, environment.services());
        tesks.push_back(std::move(tesk));
    }
    return tesks;
}

FolderRun::RunningTesks FolderRun::loadTesks(
    const std::string& folder, std::vector<FolderTesk>& tesks, RunnerEnvironment& environment)
{
    RunningTesks running;
    for (FolderTesk& tesk : tesks) {
        // Each document gets the collection and a script runtime before its file loads; one that
        // fails to load keeps both but gets no RunnerTesk and is never waited for.
        tesk.document->setCollection(&environment.collection());
        TeskScriptRuntime::attachTo(*tesk.document, environment.scriptServices(&m_diagnostics));
        tesk.loaded = tesk.document->loadFile(folder);
        if (!tesk.loaded)
            continue;
        // Error lines name the file; the script's place in it is found only when one is reported.
        TextBuffer bytes;
        // The file's bytes are read again so that ScriptLines can turn a script line into a place
        // in the file; a Tesk without script text passes an empty one.
        readWholeFile(folder + tesk.document->fileName(), bytes);
        running.push_back(std::make_unique<RunnerTesk>(*tesk.document,
            ScriptLines(tesk.document->fileName(), bytes.view(),
                tesk.document->scriptText().value_or(std::string()), tesk.document->hasOwnScript())));
        // Registered under its script context, through which the engine's callbacks find it.
        m_diagnostics.add(*running.back());
    }
    return running;
}

void FolderRun::refreshOnce(const RunningTesks& running)
{
    // Every Load job, then every Refresh job queued behind it, as at a start of Nimbrel
    // followed by the refresh of all Tesks.
    for (auto& tesk : running)
        tesk->document.queueLoad();
    for (auto& tesk : running)
        tesk->document.startRefresh();
    // Either path returns only once every running Tesk has settled two jobs.
    if (m_options.timeoutSeconds)
        waitWithTimeLimit(running);
    else
        m_diagnostics.waitForAll(running, 2);
}

FolderRun::Totals FolderRun::reportTesks(const std::vector<FolderTesk>& tesks, const RunningTesks& running)
{
    Totals totals;
    size_t next = 0;
    for (const FolderTesk& tesk : tesks) {
        JsonText line;
        line.add("file", std::string_view(tesk.document->fileName()));
        if (!tesk.loaded) {
            line.add("outcome", "error loading tesk");
            ++totals.failures;
            std::fprintf(m_output, "%s\n", line.finish().c_str());
            continue;
        }
        const RunnerTesk& runnerTesk = *running[next++];
        std::vector<JobOutcome> outcomes = m_diagnostics.outcomes(runnerTesk);
        // After the wait each running Tesk has at least two outcomes, Load first; the last is
        // taken as the Refresh outcome, and a Refresh that did not return true counts as a
        // failure, as does a Tesk that did not load.
        const JobOutcome& refresh = outcomes.back();
        ItemCounts counts = ItemCounts::of(*tesk.document);
        totals.items += counts.visible;
        totals.removed += counts.removed;
        if (!refresh.returnedTrue())
            ++totals.failures;
        line.add("title", std::string_view(tesk.document->title()));
        line.addRaw("load", outcomes.front().json());
        line.addRaw("refresh", refresh.json());
        line.add("items", counts.visible);
        line.add("removed", counts.removed);
        line.add("alerting", counts.alerting);
        std::fprintf(m_output, "%s\n", line.finish().c_str());
    }
    return totals;
}

bool FolderRun::writeState(StateFile& state, const std::vector<FolderTesk>& tesks) const
{
    std::vector<const TeskDocument*> documents;
    for (const FolderTesk& tesk : tesks)
        documents.push_back(tesk.document.get());
    state.setDocuments(std::move(documents));
    if (state.write())
        return true;
    std::fprintf(m_errors, "nimbrel-tesk: cannot write %s\n", state.path().c_str());
    return false;
}

void FolderRun::reportSummary(const Totals& totals, size_t teskCount, Clock::time_point started) const
{
    JsonText summary;
    summary.add("summary", true);
    summary.add("tesks", int64_t(teskCount));
    summary.add("failures", totals.failures);
    summary.add("removed", int64_t(totals.removed));
    // Wall time since run began, with three decimals.
    summary.addFixed("seconds", std::chrono::duration<double>(Clock::now() - started).count(), 3);
    summary.add("peak_kb", int64_t(peakResidentKb()));
    summary.add("items", int64_t(totals.items));
    std::fprintf(m_output, "%s\n", summary.finish().c_str());
    // Flushed so the summary is out before the process ends.
    std::fflush(m_output);
}
