#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the command line of nimbrel-tesk asks for.
struct RunnerOptions
{
    enum class Command { Help, Run, RunAll };

    Command command { Command::Help };
    // run: the Tesk file; run-all: the folder of Tesk files.
    std::string path;

    // run
    int refreshes { 1 };
    std::optional<std::string> stateFile;
    // Seconds a script may run before it is stopped; none for no limit.
    std::optional<double> timeoutSeconds;
    std::optional<std::string> proxy;

    // run-all
    int threads { 4 };
    std::optional<std::string> rootFolder;

    static constexpr int maxRefreshes = 1000;
    static constexpr int maxThreads = 10;
};

// The options, or an error text for bad usage.
struct ParsedOptions
{
    std::optional<RunnerOptions> options;
    std::string error;
};

ParsedOptions parseRunnerOptions(const std::vector<std::string>& arguments);

// The --help text.
extern const char* const runnerUsageText;
