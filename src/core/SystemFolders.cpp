/*
 * Finds the user's folders from the XDG variables and $HOME, falling back to the password entry of
 * the effective user. absoluteVariable() accepts only absolute values, without trailing slashes,
 * and passwordEntry() reads the entry into storage that its caller owns.
 */
#include "core/SystemFolders.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

std::optional<std::string> absoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    // An unset or relative value counts as absent.
    if (!value || value[0] != '/')
        return std::nullopt;
    std::string text = value;
    // "/home/u//" becomes "/home/u"; "/" alone stays "/".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::optional<passwd> passwordEntry(std::vector<char>& storage)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it has no limit, so 16384 bytes are used then.
    storage.resize(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    // The entry's strings point into storage, so the caller keeps the vector alive while it uses
    // them.
    if (::getpwuid_r(::geteuid(), &entry, storage.data(), storage.size(), &found) != 0 || !found)
        return std::nullopt;
    return entry;
}

}

std::string homeFolder()
{
    if (std::optional<std::string> home = absoluteVariable("HOME"))
        return *home;
    std::vector<char> storage;
    if (std::optional<passwd> entry = passwordEntry(storage); entry && entry->pw_dir)
        return entry->pw_dir;
    // With neither $HOME nor a home in the password entry, the root folder is used.
    return "/";
}

std::string userDataFolder()
{
    if (std::optional<std::string> folder = absoluteVariable("XDG_DATA_HOME"))
        return *folder;
    return homeFolder() + "/.local/share";
}

std::string userConfigFolder()
{
    if (std::optional<std::string> folder = absoluteVariable("XDG_CONFIG_HOME"))
        return *folder;
    return homeFolder() + "/.config";
}

std::optional<std::string> userRuntimeFolder()
{
    return absoluteVariable("XDG_RUNTIME_DIR");
}

// The flag is ignored: both choices give the same folder.
std::string programsFolder(bool)
{
    return userDataFolder() + "/applications";
}

std::string programFilesFolder()
{
    return userDataFolder();
}

std::optional<std::string> ownExecutablePath()
{
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the answered length.
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::nullopt;
    return std::string(path, static_cast<size_t>(length));
}

std::optional<std::string> loginName()
{
    std::vector<char> storage;
    std::optional<passwd> entry = passwordEntry(storage);
    // An empty login name counts as unreadable.
    if (!entry || !entry->pw_name || !entry->pw_name[0])
        return std::nullopt;
    return std::string(entry->pw_name);
}
