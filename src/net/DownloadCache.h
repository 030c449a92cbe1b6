#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Lock.h"

class TextBuffer;

// Fetched documents and images kept on disk: each entry maps a source (a URL text, compared
// exactly) to one data file in the cache folder; "cache.xml" in the same folder lists the
// entries and is rewritten whenever one is added. Every operation holds the cache's lock for
// its whole duration, file work included. The cache reads and deletes only files directly
// inside its own folder, whatever the index says.
class DownloadCache
{
public:
    struct Entry
    {
        std::string file; // full path of the data file
        std::string source;
        uint32_t date { 0 }; // seconds since 1970: stored or last read
    };

    // folder ends in "/" (one is added when missing).
    explicit DownloadCache(std::string folder);

    // The cache for folder, ready to use: makes the folder when it is missing (the installation
    // makes it; one removed by hand is made again) and reads its index.
    static std::unique_ptr<DownloadCache> open(std::string_view folder);

    // Replaces the entries with those of the index. An unreadable or empty index leaves the
    // cache empty; entries without a source or a file, or whose file lies outside the cache
    // folder, are skipped; a date in the future becomes the current time.
    void load();

    // The stored bytes for key, or nothing (no entry, or its file cannot be read). A hit
    // refreshes the entry's date in memory.
    std::optional<TextBuffer> lookup(std::string_view key);
    // Keeps data for key unless key is already cached (an entry is never replaced); false
    // when nothing was stored.
    bool store(std::string_view key, std::string_view data);
    // Deletes the entry's file and, when that succeeded, the entry.
    bool remove(std::string_view key);
    // Deletes every entry's file and drops every entry.
    void purgeAll();
    // Rewrites the index from the entries, in list order.
    bool saveIndex();

    const std::string& folder() const { return m_folder; }
    std::vector<Entry> entries() const;

private:
    bool isOwnFile(std::string_view path) const;
    std::string newFileName() const;

    std::string m_folder;
    mutable Lock m_lock;
    std::vector<Entry> m_entries;
};
