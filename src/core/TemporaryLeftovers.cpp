/*
 * Deletes temporary files left by writers that no longer run, in the folder of a given path. The
 * path is resolved through links, and each name in the folder is checked by writerOf() for the
 * temporary pattern and its process id. Files of this process or of a live process are kept; other
 * matching regular files are unlinked and counted.
 */
#include "core/TemporaryLeftovers.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FolderCloser
{
    void operator()(DIR* folder) const { ::closedir(folder); }
};

// The process id in an AtomicFile temporary name, ".nimbrel-<pid>-<counter>.tmp"; 0 for any
// other name.
pid_t writerOf(std::string_view name)
{
    constexpr std::string_view prefix = ".nimbrel-";
    constexpr std::string_view suffix = ".tmp";
    // The name must start with the prefix, end with the suffix and hold something between them.
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix
        || name.substr(name.size() - suffix.size()) != suffix)
        return 0;
    std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const size_t dash = middle.find('-');
    // For ".nimbrel-1234-7.tmp" the middle is "1234-7" and the dash is at 4; a missing or leading
    // dash, a trailing dash or more than nine id digits give 0.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == middle.size() || dash > 9)
        return 0;
    for (size_t i = 0; i < middle.size(); ++i) {
        // Only digits may stand beside the one dash, so a second dash also gives 0.
        if (i != dash && (middle[i] < '0' || middle[i] > '9'))
            return 0;
    }
    return pid_t(std::strtol(std::string(middle.substr(0, dash)).c_str(), nullptr, 10));
}

bool isRunning(pid_t process)
{
    // A process of another user still runs when signalling it is merely refused.
    return ::kill(process, 0) == 0 || errno == EPERM;
}

}

int removeTemporaryLeftovers(std::string_view path)
{
    std::string target(path);
    // When the path cannot be resolved it is used as given.
    if (char* resolved = ::realpath(target.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    const size_t slash = target.rfind('/');
    // "name" gives ".", "/name" gives "/", and "/a/b" gives "/a".
    const std::string folder
        = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : target.substr(0, slash));
    std::unique_ptr<DIR, FolderCloser> listing(::opendir(folder.c_str()));
    if (!listing)
        return 0;
    int removed = 0;
    while (dirent* entry = ::readdir(listing.get())) {
        const pid_t writer = writerOf(entry->d_name);
        // A live writer may still be writing its file, so it is left alone.
        if (writer <= 0 || writer == ::getpid() || isRunning(writer))
            continue;
        const std::string file = folder + "/" + entry->d_name;
        struct stat info
        {
        };
        // Only regular files are removed, never links or folders, and a file counts only when
        // unlink succeeds.
        if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(file.c_str()) == 0)
            ++removed;
    }
    return removed;
}
