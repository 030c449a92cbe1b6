/*
 * Writes markup to a file so that the target is replaced whole or not at all. open creates a
 * uniquely named hidden temporary in the target's folder, after following a symlink to its final
 * file. Writes gather in a 64 KB buffer that flush drains through writeAll. close flushes, fsyncs
 * and closes the file, renames it over the target and fsyncs the folder; a failed close, discard
 * or destruction unlinks the temporary instead. After the first failed write, m_failed makes every
 * later write return false until the next open. The element helpers chain steps as `ok = step &&
 * ok`, so each step is still called and any failure shows in the result.
 */
#include "docs/MarkupWriter.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t bufferSize = 64 * 1024;
std::atomic<unsigned> s_temporaryCounter { 0 };

std::string folderOf(const std::string& path)
{
    // "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A link is replaced through its final target, so that a linked file stays linked.
std::string resolvedTarget(std::string_view path)
{
    std::string target(path);
    struct stat info;
    // lstat sees the link itself; realpath resolves the whole chain. If realpath fails, the path
    // is kept as given.
    if (::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = ::realpath(target.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    return target;
}

void syncFolder(const std::string& folder)
{
    // Syncing the folder makes the rename itself durable; a folder that cannot be opened is
    // silently skipped.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool writeAll(int fd, const char* bytes, size_t count)
{
    while (count > 0) {
        // write may take fewer bytes than asked, so the loop advances by what went out. EINTR
        // retries, and any other error fails.
        ssize_t written = ::write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

}

MarkupWriter::MarkupWriter() = default;

MarkupWriter::~MarkupWriter()
{
    discard();
}

bool MarkupWriter::open(std::string_view path, Access access)
{
    // An open writer refuses a second open instead of dropping its temporary.
    if (isOpen() || path.empty())
        return false;
    m_target = resolvedTarget(path);
    std::string folder = folderOf(m_target);
    // The temporary name shares nothing with the target's name, so that a folder scan for
    // "*.tesk" or "*.xml" never takes it for a real file.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        // The process id plus a process-wide atomic counter keep names distinct across processes
        // and threads.
        m_temporary = folder + "/.nimbrel-" + std::to_string(::getpid()) + "-"
            + std::to_string(s_temporaryCounter.fetch_add(1)) + ".tmp";
        // O_EXCL fails on an existing name, and the loop then retries with the next counter value,
        // up to 100 tries. Private files get mode 0600, others 0666, before the umask.
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
            access == Access::Private ? 0600 : 0666);
        // Any error other than a name clash ends the attempts at once.
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_temporary.clear();
        m_target.clear();
        return false;
    }
    m_failed = false;
    m_buffer.clear();
    m_buffer.reserve(bufferSize);
    return true;
}

bool MarkupWriter::flush()
{
    if (m_failed)
        return false;
    // The buffer is emptied even when the write fails; its bytes are lost along with the file.
    if (!writeAll(m_fd, m_buffer.data(), m_buffer.size()))
        m_failed = true;
    m_buffer.clear();
    return !m_failed;
}

bool MarkupWriter::close()
{
    if (!isOpen())
        return false;
    // The data is flushed and synced before the rename, so the target never names a half-written
    // file.
    bool written = flush() && ::fsync(m_fd) == 0;
    // close runs even after a failed flush, and its own failure also counts.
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

void MarkupWriter::discard()
{
    if (!isOpen())
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
    m_buffer.clear();
}

bool MarkupWriter::write(const void* bytes, size_t count)
{
    if (!isOpen() || m_failed)
        return false;
    if (count == 0)
        return true;
    // A null pointer with a nonzero count is refused.
    if (!bytes)
        return false;
    // Example: with 60000 bytes buffered, 10000 more exceed 65536, so the buffer is flushed and
    // the 10000 start a fresh buffer. A 100000-byte write also flushes first, then goes straight
    // to the file unbuffered.
    if (m_buffer.size() + count > bufferSize) {
        if (!flush())
            return false;
        if (count > bufferSize) {
            if (!writeAll(m_fd, static_cast<const char*>(bytes), count))
                m_failed = true;
            return !m_failed;
        }
    }
    m_buffer.append(static_cast<const char*>(bytes), count);
    return true;
}

bool MarkupWriter::writeText(std::string_view text)
{
    return write(text.data(), text.size());
}

bool MarkupWriter::writeInt(int32_t value)
{
    char digits[16];
    // 16 chars hold the longest int32 text, "-2147483648" (11 chars), so to_chars cannot run out
    // of room.
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    return write(digits, static_cast<size_t>(result.ptr - digits));
}

bool MarkupWriter::writeUnsigned(uint32_t value)
{
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    return write(digits, static_cast<size_t>(result.ptr - digits));
}

bool MarkupWriter::writeByte(uint8_t value)
{
    return writeUnsigned(value);
}

bool MarkupWriter::writeBool(bool value)
{
    return writeText(value ? "true" : "false");
}

bool MarkupWriter::indent(int n)
{
    // A closed or failed writer reports false even when n is 0.
    bool ok = isOpen() && !m_failed;
    for (int i = 0; i < n; ++i)
        ok = write("\t", 1) && ok;
    return ok;
}

bool MarkupWriter::newline(int n)
{
    bool ok = isOpen() && !m_failed;
    // Lines end with CR LF.
    for (int i = 0; i < n; ++i)
        ok = write("\r\n", 2) && ok;
    return ok;
}

bool MarkupWriter::writeCdata(std::string_view value)
{
    bool ok = writeText("<![CDATA[");
    size_t split;
    // A CDATA section cannot contain "]]>", so the text is split after "]]" and a new section
    // starts before ">". Example: "a]]>b" is written as "<![CDATA[a]]]]><![CDATA[>b]]>".
    while ((split = value.find("]]>")) != std::string_view::npos) {
        ok = writeText(value.substr(0, split + 2)) && ok;
        ok = writeText("]]><![CDATA[") && ok;
        value.remove_prefix(split + 2);
    }
    ok = writeText(value) && ok;
    return writeText("]]>") && ok;
}

bool MarkupWriter::writeValue(std::string_view value)
{
    // Text without '<', '&' or "]]>" goes out raw; a lone '>' needs no escaping.
    if (value.find_first_of("<&") != std::string_view::npos || value.find("]]>") != std::string_view::npos)
        return writeCdata(value);
    return writeText(value);
}

bool MarkupWriter::putTag(int level, std::string_view name, bool closing)
{
    bool ok = indent(level);
    ok = writeText(closing ? "</" : "<") && ok;
    ok = writeText(name) && ok;
    ok = writeText(">") && ok;
    return newline() && ok;
}

bool MarkupWriter::openElement(int level, std::string_view name)
{
    return putTag(level, name, false);
}

bool MarkupWriter::closeElement(int level, std::string_view name)
{
    return putTag(level, name, true);
}

namespace {

template <typename WriteValue>
bool writeLine(MarkupWriter& writer, int level, std::string_view name, WriteValue writeValue)
{
    bool ok = writer.indent(level);
    ok = writer.writeText("<") && ok;
    ok = writer.writeText(name) && ok;
    ok = writer.writeText(">") && ok;
    ok = writeValue() && ok;
    ok = writer.writeText("</") && ok;
    ok = writer.writeText(name) && ok;
    ok = writer.writeText(">") && ok;
    return writer.newline() && ok;
}

}

bool MarkupWriter::writeElement(int level, std::string_view name, std::string_view value)
{
    return writeLine(*this, level, name, [&] { return writeValue(value); });
}

bool MarkupWriter::writeIntElement(int level, std::string_view name, int32_t value)
{
    return writeLine(*this, level, name, [&] { return writeInt(value); });
}

bool MarkupWriter::writeUnsignedElement(int level, std::string_view name, uint32_t value)
{
    return writeLine(*this, level, name, [&] { return writeUnsigned(value); });
}

bool MarkupWriter::writeBoolElement(int level, std::string_view name, bool value)
{
    return writeLine(*this, level, name, [&] { return writeBool(value); });
}
