#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program's name as the command-line tests look for it ("Nimbrel.exe" elsewhere).
inline constexpr std::string_view programName = "nimbrel";

// Forms the command-line text the program's tests work on: the program path without quotes,
// then each argument after a blank. The program's switches ("/" and capital letters, like
// "/LOAD") stand bare; every other argument is quoted, as a shell-started program gets its file
// names: nimbrel /LOAD "/home/ann/news.tesk".
std::string formCommandLineText(std::string_view programPath, const std::vector<std::string>& arguments);

// Remembers this process's command line (once, in main). The program path is the running
// executable's own path when it can be read, else argv[0].
void setCommandLine(int argc, char** argv);
// The text formed by formCommandLineText; empty before setCommandLine.
const std::string& commandLineText();
// Whether one of the arguments is exactly the switch (e.g. "/UNINSTALL").
bool commandLineHasSwitch(std::string_view name);

// The Tesk file a command-line text names, by the first of three forms that applies:
// "/LOAD" and the quoted path; a quoted path; the program's name, a blank and the path.
// None when no form applies or the source is shorter than 5 characters.
std::optional<std::string> importSource(std::string_view commandLine);

// Copies the Tesk file the command line names, if any, into the root folder's "/mytesks/"
// (same file: a copy under a free name beside it). Answers whether a file was copied; the
// caller does not report it.
bool importTeskFile(std::string_view commandLine, std::string_view rootFolder);
