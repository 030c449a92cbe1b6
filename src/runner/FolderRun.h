#pragma once

#include <cstdio>
#include <memory>
#include <vector>

class RunnerDiagnostics;
struct RunnerTesk;
struct RunnerOptions;

// nimbrel-tesk run-all: every Tesk file of a folder, loaded and refreshed once through the job
// pool as Nimbrel refreshes all Tesks, its state saved as Nimbrel saves preferences.xml; one
// JSON line per Tesk, then the summary. Answers the exit code.
class FolderRun
{
public:
    FolderRun(const RunnerOptions&, RunnerDiagnostics&, std::FILE* output, std::FILE* errors);
    int run();

private:
    // Waits for every Tesk's Refresh job, stopping each script that runs past the time limit.
    void waitWithTimeLimit(const std::vector<std::unique_ptr<RunnerTesk>>&);

    const RunnerOptions& m_options;
    RunnerDiagnostics& m_diagnostics;
    std::FILE* m_output;
    std::FILE* m_errors;
};
