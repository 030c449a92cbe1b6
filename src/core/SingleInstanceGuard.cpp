/*
 * Keeps one instance per user by an exclusive flock on a file in a private folder.
 * instanceFolder() picks $XDG_RUNTIME_DIR when it passes isPrivateFolder(), else a per-user folder
 * under /tmp; the lock and socket paths are built from that folder and the name. acquire(),
 * release() and isHeld() share m_lock under m_mutex, and the open descriptor is what holds the
 * lock.
 */
#include "core/SingleInstanceGuard.h"

#include "core/SystemFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder that only the effective user can enter: a real folder (no link), owned by the user,
// with no access for group or others.
bool isPrivateFolder(const std::string& path)
{
    struct stat info
    {
    };
    // 077 masks the group and other permission bits, which must all be clear.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) == 0;
}

}

std::string SingleInstanceGuard::instanceName()
{
    // With no login name the instance name is the prefix alone.
    return "VarnholdNimbrel-" + loginName().value_or("");
}

std::optional<std::string> SingleInstanceGuard::instanceFolder()
{
    if (std::optional<std::string> runtime = userRuntimeFolder(); runtime && isPrivateFolder(*runtime))
        return runtime;
    // mkdir's result is ignored: the check that follows decides, so a folder already made by
    // someone else or with wider rights is refused.
    std::string fallback = "/tmp/nimbrel-" + std::to_string(::geteuid());
    ::mkdir(fallback.c_str(), 0700);
    if (isPrivateFolder(fallback))
        return fallback;
    return std::nullopt;
}

SingleInstanceGuard::SingleInstanceGuard(std::string name, std::optional<std::string> folder)
    : m_name(std::move(name))
    , m_folder(folder ? std::move(folder) : instanceFolder())
{ }

std::string SingleInstanceGuard::lockPath() const
{
    // With no folder both paths are empty.
    return m_folder ? *m_folder + "/" + m_name + ".lock" : std::string();
}

std::string SingleInstanceGuard::socketPath() const
{
    return m_folder ? *m_folder + "/" + m_name + ".socket" : std::string();
}

bool SingleInstanceGuard::acquire()
{
    std::lock_guard guard(m_mutex);
    // Held already: answers true without opening the file again.
    if (m_lock)
        return true;
    if (!m_folder)
        return false;
    // O_NOFOLLOW refuses a link at the lock path; LOCK_NB makes a lock held by another process
    // fail at once instead of waiting.
    UniqueFd fd(::open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    // Keeping the descriptor keeps the lock; release() closes it, which drops the lock.
    m_lock = std::move(fd);
    return true;
}

void SingleInstanceGuard::release()
{
    std::lock_guard guard(m_mutex);
    m_lock.reset();
}

bool SingleInstanceGuard::isHeld() const
{
    std::lock_guard guard(m_mutex);
    return static_cast<bool>(m_lock);
}
