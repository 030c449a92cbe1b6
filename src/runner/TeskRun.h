#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class MarkupNode;
class RunnerDiagnostics;
class RunnerEnvironment;
class StateFile;
class TeskDocument;
struct RunnerOptions;
struct RunnerTesk;

// nimbrel-tesk run: one Tesk file, its Load job and N Refresh jobs, every item as a JSON line
// on the output, then the summary. Answers the exit code.
class TeskRun
{
public:
    // The diagnostics are installed and outlive the run.
    TeskRun(const RunnerOptions&, RunnerDiagnostics&, std::FILE* output, std::FILE* errors);
    int run();

private:
    // The state file, read; null without one. False (said why) when it cannot be read.
    bool openState(std::unique_ptr<StateFile>&) const;
    // Restored from its state entry when there is one, else as a new Tesk, and loaded from the
    // folder; null (said why) when the file holds no Tesk.
    std::unique_ptr<TeskDocument> openDocument(const std::string& folder, const std::string& fileName,
        const StateFile*, const MarkupNode* entry, RunnerEnvironment&) const;
    // The Load job, then the Refresh jobs, one at a time.
    void runJobs(RunnerTesk&);
    // Waits for the job's outcome; past the time limit its script is stopped.
    void waitForJob(RunnerTesk&, size_t count);
    // The item lines and the summary; answers the exit code the outcomes give.
    int report(RunnerTesk&, std::chrono::steady_clock::time_point started);

    const RunnerOptions& m_options;
    RunnerDiagnostics& m_diagnostics;
    std::FILE* m_output;
    std::FILE* m_errors;
};
