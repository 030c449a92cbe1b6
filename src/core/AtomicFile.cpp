/*
 * Writes a file by way of a temporary file beside its target. open resolves the target and makes a
 * uniquely named temporary file. setMode and write feed that file, and the first error sets
 * m_failed, which every later call checks. commit flushes and closes the file, renames it over the
 * target and syncs the folder. discard, which the destructor also runs, closes and unlinks a
 * temporary file that was never committed.
 */
#include "core/AtomicFile.h"

#include "core/UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shared by every AtomicFile in the process; fetch_add hands each attempt its own number, even
// when threads open files at the same moment.
std::atomic<unsigned> s_temporaryCounter { 0 };

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "a.txt" gives ".", "/a.txt" gives "/", "/home/a.txt" gives "/home".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string resolvedTarget(std::string_view path)
{
    std::string target(path);
    struct stat info
    {
    };
    // Only a link is resolved, and realpath follows the whole chain. When realpath fails, for a
    // dangling link for instance, the link itself stays the target.
    if (::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = ::realpath(target.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    return target;
}

// The rename is only durable once the folder's entry is on disk too.
void syncFolder(const std::string& folder)
{
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd)
        ::fsync(fd.get());
}

}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::open(std::string_view path, mode_t mode)
{
    if (isOpen() || path.empty())
        return false;
    m_target = resolvedTarget(path);
    std::string folder = folderOf(m_target);
    // O_EXCL refuses a name that exists already. Only EEXIST moves on to the next counter value,
    // for at most 100 tries; any other error ends the loop at once.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temporary = folder + "/.nimbrel-" + std::to_string(::getpid()) + "-"
            + std::to_string(s_temporaryCounter.fetch_add(1)) + ".tmp";
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    // On failure the object is left closed with both names empty, so isOpen answers false and
    // discard does nothing.
    if (m_fd < 0) {
        m_temporary.clear();
        m_target.clear();
        return false;
    }
    m_failed = false;
    return true;
}

bool AtomicFile::setMode(mode_t mode)
{
    if (!isOpen() || m_failed)
        return false;
    if (::fchmod(m_fd, mode) != 0)
        m_failed = true;
    return !m_failed;
}

bool AtomicFile::write(const char* bytes, size_t count)
{
    if (!isOpen() || m_failed || (count > 0 && !bytes))
        return false;
    while (count > 0) {
        ssize_t written = ::write(m_fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_failed = true;
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

bool AtomicFile::commit()
{
    if (!isOpen())
        return false;
    bool written = !m_failed && ::fsync(m_fd) == 0;
    // The descriptor is closed even when the flush failed. Both the flush and the close must
    // succeed before the rename is tried.
    written = ::close(m_fd) == 0 && written;
    m_fd = -1;
    if (written && ::rename(m_temporary.c_str(), m_target.c_str()) == 0) {
        syncFolder(folderOf(m_target));
        m_temporary.clear();
        return true;
    }
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
    return false;
}

void AtomicFile::discard()
{
    if (!isOpen())
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
}
