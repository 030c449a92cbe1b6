#pragma once

#include <cstdio>

class RunnerDiagnostics;
class TeskDocument;
struct RunnerOptions;

// nimbrel-tesk run: one Tesk file, its Load job and N Refresh jobs, every item as a JSON line
// on the output, then the summary. Answers the exit code.
class TeskRun
{
public:
    // The diagnostics are installed and outlive the run.
    TeskRun(const RunnerOptions&, RunnerDiagnostics&, std::FILE* output, std::FILE* errors);
    int run();

private:
    const RunnerOptions& m_options;
    RunnerDiagnostics& m_diagnostics;
    std::FILE* m_output;
    std::FILE* m_errors;
};
