#pragma once

#include <optional>
#include <string>

// Where things live for this user, and who and where the program is.

// $XDG_DATA_HOME, else ~/.local/share; $XDG_CONFIG_HOME, else ~/.config. A relative value of
// the variable is ignored, as the XDG rules ask. No trailing "/".
std::string userDataFolder();
std::string userConfigFolder();
// $XDG_RUNTIME_DIR when it is an absolute path; none otherwise.
std::optional<std::string> userRuntimeFolder();
// The user's home folder ($HOME, else the password database).
std::string homeFolder();

// Where the program's launcher entries go: the user's $XDG_DATA_HOME/applications. Programs are
// installed per user, so the all-users folder is the same.
std::string programsFolder(bool allUsers);
// The folder under which the program installs its own folder ("nimbrel"): $XDG_DATA_HOME.
std::string programFilesFolder();

// The path of the running executable; none when it cannot be read.
std::optional<std::string> ownExecutablePath();
// The login name of the effective user; none when it cannot be read.
std::optional<std::string> loginName();
