#include "runner/RunnerOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

const char* const runnerUsageText
    = "Usage:\n"
      "  nimbrel-tesk run FILE.tesk [--refreshes N] [--state FILE] [--timeout S] [--proxy URL]\n"
      "  nimbrel-tesk run-all FOLDER [--threads N] [--root DIR] [--timeout S]\n"
      "  nimbrel-tesk --help\n"
      "\n"
      "Runs Tesks the way Nimbrel runs them (the same Tesk document, script host, HTTP client,\n"
      "item rules and preferences code), without any window, and tells the author everything.\n"
      "\n"
      "run FILE.tesk\n"
      "  Loads the Tesk file, runs its Load job, then its Refresh jobs (\"onRefresh ();\"), and\n"
      "  prints every item as one JSON object per line: the visible items in display order,\n"
      "  then the removed ones, with the keys title, link, iid, note, extra (null when the item\n"
      "  has none), visited, hidden, removed and alerting. A last line holds the summary:\n"
      "  {\"summary\":true,\"jobs\":[...],\"items\":N,\"removed\":N,\"alerting\":N,\"seconds\":S},\n"
      "  with the result kind and value of each job.\n"
      "  Syntax errors and uncaught exceptions (with their line in the Tesk file), trace and\n"
      "  alert texts and failed HTTP requests go to standard error.\n"
      "  --refreshes N  run N Refresh jobs (default 1; 0 runs only the Load job)\n"
      "  --state FILE   read the Tesk's state entry (items, preferences, alert settings) from\n"
      "                 FILE before the run and write it back after, in the format of\n"
      "                 Nimbrel's preferences.xml, so that merging, alerts and ageing can be\n"
      "                 watched across runs; a missing FILE starts from an empty state\n"
      "  --timeout S    stop a script that runs longer than S seconds (as \"Stop Refresh\" does)\n"
      "  --proxy URL    send every request through the proxy at URL, e.g.\n"
      "                 http://user:password@proxy.example:3128 (for this run only)\n"
      "  Exit code: 0 when the last Refresh job returned true (with --refreshes 0: when the\n"
      "  Load job ran without an error), 1 when anything else happened, 2 for bad usage or a\n"
      "  file that cannot be read.\n"
      "\n"
      "run-all FOLDER\n"
      "  Loads every Tesk file of FOLDER (*.tesk, as Nimbrel's folder scan finds them) and\n"
      "  refreshes each once through the job pool, as Nimbrel does, then prints one line per\n"
      "  Tesk (file, outcome of its Refresh job, item counts) and a summary (Tesks, items,\n"
      "  failures, wall seconds, peak resident memory).\n"
      "  --threads N    script threads (1 to 10, default 4), as the scriptthreads setting\n"
      "  --root DIR     read the Tesks' state from DIR/preferences.xml before the run and save\n"
      "                 it there after, as Nimbrel saves it; without it nothing is kept\n"
      "  --timeout S    stop a script that runs longer than S seconds\n"
      "  Exit code: 0 when every Refresh job returned true, 1 when any did not, 2 for bad\n"
      "  usage or a folder that cannot be read.\n";

namespace {

bool parseCount(const std::string& text, int minimum, int maximum, int& result)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return false;
    int value = std::atoi(text.c_str());
    if (value < minimum || value > maximum)
        return false;
    result = value;
    return true;
}

bool parseSeconds(const std::string& text, double& result)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value <= 0 || value > 86400)
        return false;
    result = value;
    return true;
}

bool isKnownOption(const std::string& name, RunnerOptions::Command command)
{
    if (command == RunnerOptions::Command::Run)
        return name == "--refreshes" || name == "--state" || name == "--timeout" || name == "--proxy";
    return name == "--threads" || name == "--root" || name == "--timeout";
}

// Sets the option of a known name from its value; false for a value out of its form or range.
bool applyOption(const std::string& name, const std::string& value, RunnerOptions& options)
{
    if (name == "--refreshes")
        return parseCount(value, 0, RunnerOptions::maxRefreshes, options.refreshes);
    if (name == "--threads")
        return parseCount(value, 1, RunnerOptions::maxThreads, options.threads);
    if (name == "--timeout") {
        double seconds = 0;
        bool valid = parseSeconds(value, seconds);
        options.timeoutSeconds = seconds;
        return valid;
    }
    if (value.empty())
        return false;
    if (name == "--state")
        options.stateFile = value;
    else if (name == "--proxy")
        options.proxy = value;
    else if (name == "--root")
        options.rootFolder = value;
    return true;
}

// Reads the option at arguments[i] ("--name value" or "--name=value"), moving i past its value;
// answers the error, or nothing when the option was taken.
std::optional<std::string> readOption(
    const std::vector<std::string>& arguments, size_t& i, const std::string& command, RunnerOptions& options)
{
    const std::string& argument = arguments[i];
    std::string name = argument;
    std::optional<std::string> value;
    if (size_t equals = argument.find('='); equals != std::string::npos) {
        name = argument.substr(0, equals);
        value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
    }
    if (!isKnownOption(name, options.command))
        return "unknown option '" + name + "' for " + command;
    if (!value)
        return "option " + name + " needs a value";
    if (!applyOption(name, *value, options))
        return "bad value '" + *value + "' for " + name;
    return std::nullopt;
}
}

ParsedOptions parseRunnerOptions(const std::vector<std::string>& arguments)
{
    ParsedOptions parsed;
    RunnerOptions options;
    if (arguments.empty()) {
        parsed.error = "no command given";
        return parsed;
    }
    const std::string& command = arguments[0];
    if (command == "--help" || command == "-h" || command == "help") {
        parsed.options = options;
        return parsed;
    }
    if (command == "run")
        options.command = RunnerOptions::Command::Run;
    else if (command == "run-all")
        options.command = RunnerOptions::Command::RunAll;
    else {
        parsed.error = "unknown command '" + command + "'";
        return parsed;
    }
    const bool run = options.command == RunnerOptions::Command::Run;

    bool havePath = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.command = RunnerOptions::Command::Help;
            parsed.options = options;
            return parsed;
        }
        if (argument.rfind("--", 0) == 0) {
            if (std::optional<std::string> error = readOption(arguments, i, command, options)) {
                parsed.error = std::move(*error);
                return parsed;
            }
            continue;
        }
        if (havePath) {
            parsed.error = "unexpected argument '" + argument + "'";
            return parsed;
        }
        options.path = argument;
        havePath = true;
    }
    if (!havePath) {
        parsed.error = run ? "run needs a Tesk file" : "run-all needs a folder";
        return parsed;
    }
    parsed.options = options;
    return parsed;
}
