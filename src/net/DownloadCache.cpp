#include "net/DownloadCache.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "docs/TextBuffer.h"
#include "net/HttpTransfer.h"

namespace {

constexpr std::string_view indexName = "cache.xml";

uint32_t secondsNow()
{
    return uint32_t(std::time(nullptr));
}

// The whole file, not following a symbolic link; nothing when it cannot be read.
std::optional<TextBuffer> readFile(const std::string& path)
{
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_size > off_t(HttpTransfer::maxBodyLength)) {
        ::close(descriptor);
        return std::nullopt;
    }
    TextBuffer data { static_cast<int>(status.st_size) };
    int length = 0;
    while (length < int(status.st_size)) {
        ssize_t got = ::read(descriptor, data.data() + length, size_t(status.st_size) - size_t(length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += int(got);
    }
    ::close(descriptor);
    if (length != int(status.st_size))
        return std::nullopt;
    data.setLength(length);
    return data;
}

bool writeAll(int descriptor, std::string_view data)
{
    while (!data.empty()) {
        ssize_t written = ::write(descriptor, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data.remove_prefix(size_t(written));
    }
    return true;
}

}

DownloadCache::DownloadCache(std::string folder)
    : m_folder(std::move(folder))
{
    if (m_folder.empty() || m_folder.back() != '/')
        m_folder += '/';
}

std::optional<TextBuffer> DownloadCache::lookup(std::string_view key)
{
    std::lock_guard guard(m_lock);
    for (Entry& entry : m_entries) {
        if (entry.source != key)
            continue;
        if (!isOwnFile(entry.file))
            return std::nullopt;
        std::optional<TextBuffer> data = readFile(entry.file);
        if (data)
            entry.date = secondsNow();
        return data;
    }
    return std::nullopt;
}

bool DownloadCache::store(std::string_view key, std::string_view data)
{
    std::lock_guard guard(m_lock);
    for (const Entry& entry : m_entries) {
        if (entry.source == key)
            return false;
    }
    std::string path;
    int descriptor = -1;
    // O_EXCL makes the new name's uniqueness certain even against files not in the index.
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        path = m_folder + newFileName();
        descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (descriptor < 0 && errno != EEXIST)
            return false;
    }
    if (descriptor < 0)
        return false;
    const bool written = writeAll(descriptor, data);
    if (::close(descriptor) != 0 || !written) {
        ::unlink(path.c_str());
        return false;
    }
    m_entries.push_back(Entry { std::move(path), std::string(key), secondsNow() });
    saveIndex();
    return true;
}

bool DownloadCache::remove(std::string_view key)
{
    std::lock_guard guard(m_lock);
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        if (entry->source != key)
            continue;
        if (!isOwnFile(entry->file) || ::unlink(entry->file.c_str()) != 0)
            return false;
        m_entries.erase(entry);
        return true;
    }
    return false;
}

void DownloadCache::purgeAll()
{
    std::lock_guard guard(m_lock);
    for (const Entry& entry : m_entries) {
        if (isOwnFile(entry.file))
            ::unlink(entry.file.c_str());
    }
    m_entries.clear();
}

bool DownloadCache::saveIndex()
{
    std::lock_guard guard(m_lock);
    // The layout is fixed: CR LF line ends, tab indentation, texts as they stand.
    std::string index = "<cache>\r\n";
    for (const Entry& entry : m_entries) {
        index += "\t<item>\r\n\t\t<file>";
        index += entry.file;
        index += "</file>\r\n\t\t<source>";
        index += entry.source;
        index += "</source>\r\n\t\t<date>";
        index += std::to_string(entry.date);
        index += "</date>\r\n\t</item>\r\n";
    }
    index += "\t\r\n</cache>";

    const std::string path = m_folder + std::string(indexName);
    const std::string temporary = path + ".new";
    int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (descriptor < 0)
        return false;
    const bool written = writeAll(descriptor, index);
    if (::close(descriptor) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::vector<DownloadCache::Entry> DownloadCache::entries() const
{
    std::lock_guard guard(m_lock);
    return m_entries;
}

bool DownloadCache::isOwnFile(std::string_view path) const
{
    if (path.size() <= m_folder.size() || path.compare(0, m_folder.size(), m_folder) != 0)
        return false;
    std::string_view name = path.substr(m_folder.size());
    return name.find('/') == std::string_view::npos && name[0] != '.' && name != indexName;
}

std::string DownloadCache::newFileName() const
{
    static constexpr char characters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::random_device source;
    std::uniform_int_distribution<int> pick(0, 61);
    std::string name;
    for (int i = 0; i < 8; ++i)
        name += characters[pick(source)];
    return name + ".dat";
}
