#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class RunnerDiagnostics;
class RunnerEnvironment;
class StateFile;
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
    struct FolderTesk;
    // What the lines of the Tesks add up to.
    struct Totals
    {
        int failures { 0 };
        long items { 0 };
        long removed { 0 };
    };
    using RunningTesks = std::vector<std::unique_ptr<RunnerTesk>>;

    // The Tesk folder with a trailing "/"; empty (said why) when it cannot be read.
    std::string openFolder() const;
    // The state file of the root folder, read; null without a root folder. False (said why)
    // when the root folder cannot be made or its file cannot be read.
    bool openState(std::unique_ptr<StateFile>&) const;
    // The documents in the order Nimbrel's collection restores and adds them at start.
    std::vector<FolderTesk> restoreTesks(const std::string& folder, StateFile*, RunnerEnvironment&) const;
    // Loads every Tesk's file; those that loaded run, each watched by the diagnostics.
    RunningTesks loadTesks(const std::string& folder, std::vector<FolderTesk>&, RunnerEnvironment&);
    // Every Load job, then every Refresh job, and waits for them all.
    void refreshOnce(const RunningTesks&);
    // Waits for every Tesk's Refresh job, stopping each script that runs past the time limit.
    void waitWithTimeLimit(const RunningTesks&);
    // One JSON line per Tesk, in the run's order.
    Totals reportTesks(const std::vector<FolderTesk>&, const RunningTesks&);
    // Writes the state file from the documents; false (said why) when it cannot be written.
    bool writeState(StateFile&, const std::vector<FolderTesk>&) const;
    void reportSummary(const Totals&, size_t teskCount, std::chrono::steady_clock::time_point started) const;

    const RunnerOptions& m_options;
    RunnerDiagnostics& m_diagnostics;
    std::FILE* m_output;
    std::FILE* m_errors;
};
