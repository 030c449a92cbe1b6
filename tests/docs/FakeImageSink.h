#pragma once

#include "net/ImageSink.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

// An image sink that takes bytes starting with "picture" for a picture and keeps them as they
// came, with the versions of the sink's contract; it counts the owners it was told to forget.
class FakeImageSink final : public ImageSink
{
public:
    struct Kept
    {
        std::string bytes;
        ImagePurpose purpose;
    };

    bool keep(const ImageKey& key, uint32_t version, std::string_view bytes, ImagePurpose purpose) override
    {
        if (!bytes.starts_with("picture"))
            return false;
        std::lock_guard guard(m_lock);
        Entry& entry = m_entries[index(key)];
        if (version >= entry.version)
            entry = { version, Kept { std::string(bytes), purpose } };
        return true;
    }

    void drop(const ImageKey& key, uint32_t version) override
    {
        std::lock_guard guard(m_lock);
        Entry& entry = m_entries[index(key)];
        if (version >= entry.version)
            entry = { version, std::nullopt };
    }

    void forget(const void* owner) override
    {
        std::lock_guard guard(m_lock);
        ++m_forgotten[owner];
        std::erase_if(m_entries, [owner](const auto& pair) { return pair.first.first == owner; });
    }

    // What the sink keeps under the key.
    std::optional<Kept> kept(const ImageKey& key) const
    {
        std::lock_guard guard(m_lock);
        auto found = m_entries.find(index(key));
        return found == m_entries.end() ? std::nullopt : found->second.kept;
    }

    int forgotten(const void* owner) const
    {
        std::lock_guard guard(m_lock);
        auto found = m_forgotten.find(owner);
        return found == m_forgotten.end() ? 0 : found->second;
    }

private:
    struct Entry
    {
        uint32_t version { 0 };
        std::optional<Kept> kept;
    };
    static std::pair<const void*, uint16_t> index(const ImageKey& key) { return { key.owner, key.slot }; }

    mutable std::mutex m_lock;
    std::map<std::pair<const void*, uint16_t>, Entry> m_entries;
    std::map<const void*, int> m_forgotten;
};
