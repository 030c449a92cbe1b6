#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

// The one way Nimbrel writes a file. The bytes go to a temporary file beside the target, which
// commit() flushes to disk and renames over the target: a reader never sees a half-written
// file, and a failed write or a crash leaves the previous file as it was. A target that is a
// link is replaced through its final target, so that a linked file stays linked. The temporary
// name shares nothing with the target's ("." first), so that a folder scan never takes it for
// a real file.
//
// After a failed write every operation answers false and commit() discards the new content; a
// file destroyed while open discards it too.
class AtomicFile
{
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts the new content of path, created with the mode less the umask (as open(2) does).
    // False when a file is open already or the temporary file cannot be made.
    bool open(std::string_view path, mode_t mode);
    // Gives the new file exactly this mode, the umask aside (a copy keeps its source's mode).
    bool setMode(mode_t mode);
    bool write(const char* bytes, size_t count);
    // Flushes the file to disk and renames it over the target; false, with the target as it
    // was, when any write, the flush or the rename failed.
    bool commit();
    // Drops the new content; the target stays as it was.
    void discard();

    bool isOpen() const { return m_fd >= 0; }
    // The file the content replaces: the path, or a link's final target.
    const std::string& target() const { return m_target; }

private:
    int m_fd { -1 };
    bool m_failed { false };
    std::string m_target;
    std::string m_temporary;
};
