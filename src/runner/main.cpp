// nimbrel-tesk: runs Tesks the way Nimbrel runs them, without any window, and tells the Tesk's
// author everything Nimbrel keeps silent.

#include "runner/FolderRun.h"
#include "runner/RunnerDiagnostics.h"
#include "runner/RunnerOptions.h"
#include "runner/TeskRun.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    int exitCode = 2;
    try {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        ParsedOptions parsed = parseRunnerOptions(arguments);
        if (!parsed.options) {
            std::fprintf(stderr, "nimbrel-tesk: %s\n\n%s", parsed.error.c_str(), runnerUsageText);
            exitCode = 2;
        } else if (parsed.options->command == RunnerOptions::Command::Help) {
            std::fputs(runnerUsageText, stdout);
            exitCode = 0;
        } else {
            // Lives until the process ends: scripts and requests report to it from any thread.
            static RunnerDiagnostics diagnostics(stderr);
            if (parsed.options->command == RunnerOptions::Command::Run)
                exitCode = TeskRun(*parsed.options, diagnostics, stdout, stderr).run();
            else
                exitCode = FolderRun(*parsed.options, diagnostics, stdout, stderr).run();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "nimbrel-tesk: unexpected error: %s\n", error.what());
        exitCode = 7;
    } catch (...) {
        std::fputs("nimbrel-tesk: unexpected error\n", stderr);
        exitCode = 7;
    }
    // Worker threads are never joined (as in Nimbrel): the process ends around them.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
