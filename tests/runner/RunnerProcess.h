#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// What one run of the nimbrel-tesk executable gave.
struct RunnerResult
{
    // The exit code; none when the runner did not end within the limit (it is then killed).
    std::optional<int> exitCode;
    std::string output;
    std::string errors;
    double seconds { 0 };

    // The standard output's lines, without their line ends.
    std::vector<std::string> lines() const;
};

// Runs build/bin/nimbrel-tesk with the arguments, standard output and error going to files
// of a private temporary folder, and waits for it to end.
RunnerResult runRunner(
    std::vector<std::string> arguments, std::chrono::seconds limit = std::chrono::seconds(120));
