#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Browser command templates are split into arguments and started without a shell, so that an
// address can never add a command or an option of its own.

// Splits a command line at blanks; a part in double or single quotes keeps its blanks (the
// quotes themselves are dropped).
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// The arguments that open address with the template: the template split, and the first "%url"
// replaced by the address inside its own argument. Nothing when the template names no program
// or holds no "%url".
std::optional<std::vector<std::string>> browserArguments(
    std::string_view commandTemplate, std::string_view address);

// The full path of an executable program: a name holding "/" is taken as it is, any other is
// looked for in PATH. Empty when there is none.
std::string findProgram(std::string_view name);

// Starts arguments[0] (found with findProgram) with the arguments, in a session of its own,
// without a shell and without waiting for it; no descriptor of this process is inherited
// beyond the standard three. False when the program could not be found or started.
bool startDetachedProcess(const std::vector<std::string>& arguments);
