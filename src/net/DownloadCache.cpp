/*
 * Keeps fetched bodies on disk as a list of entries, each pairing a source key with a data file,
 * mirrored in an index file in the same folder. open makes the folder when it is missing and loads
 * the index. lookup, store, remove and purgeAll then work on the in-memory list under the lock,
 * and only store rewrites the index. Every path from the index or the list passes isOwnFile before
 * it is read or deleted.
 */
#include "net/DownloadCache.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "core/AtomicFile.h"
#include "core/Files.h"
#include "core/UniqueFd.h"
#include "markup/MarkupNode.h"
#include "markup/MarkupWriter.h"
#include "markup/TreeBuilder.h"
#include "net/HttpTransfer.h"
#include "text/TextBuffer.h"
#include "text/TextHelpers.h"

namespace {

constexpr std::string_view indexName = "cache.xml";

// Cut to 32 bits to match the Entry date field.
uint32_t secondsNow()
{
    return uint32_t(std::time(nullptr));
}

// The whole file, not following a symbolic link; nothing when it cannot be read.
std::optional<TextBuffer> readFile(const std::string& path)
{
    // O_NOFOLLOW makes open fail on a symbolic link, so a link in the folder is never followed.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file)
        return std::nullopt;
    struct stat status
    {
    };
    // Only a regular file no larger than the transfer body bound is read, which also keeps the
    // size within int.
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_size > off_t(HttpTransfer::maxBodyLength))
        return std::nullopt;
    const int size = static_cast<int>(status.st_size);
    TextBuffer data { size };
    int length = 0;
    // Reads until size bytes have arrived; EINTR retries, while an error or an early end of file
    // gives nothing rather than a partial buffer.
    while (length < size) {
        ssize_t got = ::read(file.get(), data.data() + length, size_t(size - length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        length += int(got);
    }
    data.setLength(length);
    return data;
}

}

DownloadCache::DownloadCache(std::string folder)
    : m_folder(std::move(folder))
{
    if (m_folder.empty() || m_folder.back() != '/')
        m_folder += '/';
}

std::unique_ptr<DownloadCache> DownloadCache::open(std::string_view folder)
{
    auto cache = std::make_unique<DownloadCache>(std::string(folder));
    if (!folderExists(cache->folder()))
        createFolders(cache->folder());
    cache->load();
    return cache;
}

void DownloadCache::load()
{
    std::lock_guard guard(m_lock);
    // Cleared first, so a failed read leaves the cache empty rather than stale.
    m_entries.clear();
    TextBuffer index;
    if (!readWholeFile(m_folder + std::string(indexName), index, FileSizeLimit::None))
        return;
    std::unique_ptr<MarkupNode> root = parseMarkup(index);
    if (!root)
        return;
    const uint32_t now = secondsNow();
    const MarkupNode* item = root->find(TagId::item);
    // Walks the siblings of the first item; text nodes between items are skipped, and the first
    // other element ends the scan.
    for (; item; item = item->nextSibling()) {
        if (item->isText())
            continue;
        if (item->tag() != TagId::item)
            break;
        std::optional<std::string> file = item->textAt(TagId::file);
        std::optional<std::string> source = item->textAt(TagId::source);
        if (!file || !source)
            continue;
        trim(*file);
        trim(*source);
        if (!isOwnFile(*file))
            continue;
        // A missing date reads as 0; a date ahead of the clock is clamped to now, e.g. stored 2000
        // with now 1500 gives 1500.
        const uint32_t stored = static_cast<uint32_t>(item->longAt(0, TagId::date));
        m_entries.push_back(Entry { std::move(*file), std::move(*source), stored < now ? stored : now });
    }
}

std::optional<TextBuffer> DownloadCache::lookup(std::string_view key)
{
    std::lock_guard guard(m_lock);
    for (Entry& entry : m_entries) {
        if (entry.source != key)
            continue;
        // An entry whose path lies outside the folder counts as a miss and is never read.
        if (!isOwnFile(entry.file))
            return std::nullopt;
        std::optional<TextBuffer> data = readFile(entry.file);
        // Only a successful read refreshes the date, and only in memory until the next saveIndex.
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
    // A fresh name: the index never points two keys at one file, nor at a file it does not know.
    std::string path;
    // Up to 100 random names; lstat failing with ENOENT means nothing, not even a dangling link,
    // has that name. If every attempt collides, path stays empty and store returns false.
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
        std::string candidate = m_folder + newFileName();
        struct stat existing
        {
        };
        if (::lstat(candidate.c_str(), &existing) != 0 && errno == ENOENT)
            path = std::move(candidate);
    }
    AtomicFile file;
    // Any failure while opening, writing or committing returns false without adding an entry.
    if (path.empty() || !file.open(path, 0644) || !file.write(data.data(), data.size()) || !file.commit())
        return false;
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
        // The entry stays when its file could not be deleted.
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
    // Every entry is dropped, even one whose file was rejected or could not be unlinked.
    m_entries.clear();
}

bool DownloadCache::saveIndex()
{
    std::lock_guard guard(m_lock);
    // The layout is fixed: CR LF line ends, tab indentation, texts as they stand.
    MarkupWriter writer;
    if (!writer.open(m_folder + std::string(indexName)))
        return false;
    writer.writeText("<cache>");
    writer.newline();
    for (const Entry& entry : m_entries) {
        writer.openElement(1, "item");
        writer.indent(2);
        writer.writeText("<file>");
        writer.writeText(entry.file);
        writer.writeText("</file>");
        writer.newline();
        writer.indent(2);
        writer.writeText("<source>");
        writer.writeText(entry.source);
        writer.writeText("</source>");
        writer.newline();
        writer.writeUnsignedElement(2, "date", entry.date);
        writer.closeElement(1, "item");
    }
    writer.indent(1);
    writer.newline();
    writer.writeText("</cache>");
    return writer.close();
}

std::vector<DownloadCache::Entry> DownloadCache::entries() const
{
    std::lock_guard guard(m_lock);
    return m_entries;
}

bool DownloadCache::isOwnFile(std::string_view path) const
{
    // The path must be longer than the folder and start with it, e.g. folder "/c/" accepts
    // "/c/ab.dat" but not "/c/sub/x", "/c/.x" or "/c/cache.xml"; name is therefore never empty
    // when name[0] is read.
    if (path.size() <= m_folder.size() || path.compare(0, m_folder.size(), m_folder) != 0)
        return false;
    std::string_view name = path.substr(m_folder.size());
    return name.find('/') == std::string_view::npos && name[0] != '.' && name != indexName;
}

std::string DownloadCache::newFileName() const
{
    static constexpr char characters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::random_device source;
    // The table holds 62 characters, indices 0 to 61.
    std::uniform_int_distribution<int> pick(0, 61);
    std::string name;
    for (int i = 0; i < 8; ++i)
        name += characters[pick(source)];
    // Eight picks from 62 characters give 62^8 possible names.
    return name + ".dat";
}
