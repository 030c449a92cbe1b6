#pragma once

#include "net/ImageSink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

class Image;

// The decoded pictures of the documents (their icon slots and banners), keyed by document and
// slot. Downloads and cache hits hand it bytes on their own threads: it decodes there, outside
// its lock, and keeps the picture; the painter takes it on the user-interface thread. A kept
// picture is never changed, only replaced, so a painter may hold it while a newer one comes.
// Any thread.
class ImageStore final : public ImageSink
{
public:
    ImageStore() = default;
    ImageStore(const ImageStore&) = delete;
    ImageStore& operator=(const ImageStore&) = delete;

    bool keep(const ImageKey&, uint32_t version, std::string_view bytes, ImagePurpose) override;
    void drop(const ImageKey&, uint32_t version) override;
    void forget(const void* owner) override;

    // The picture kept under the key; null when there is none.
    std::shared_ptr<const Image> picture(const ImageKey&) const;
    // How many pictures it keeps.
    int count() const;

    // Decodes picture bytes (GIF, JPEG, PNG and the other formats Qt reads) and scales the
    // picture down, keeping its proportions, to fit the purpose's box; null when the bytes are
    // no picture.
    static std::shared_ptr<const Image> decode(std::string_view bytes, ImagePurpose);

private:
    struct Entry
    {
        uint32_t version { 0 };
        std::shared_ptr<const Image> picture;
    };
    struct KeyOrder
    {
        bool operator()(const ImageKey&, const ImageKey&) const;
    };

    // Whether the version is as new as the newest the key has seen; records it.
    bool takeVersionLocked(const ImageKey&, uint32_t version, Entry*& entry);

    mutable std::mutex m_lock;
    std::map<ImageKey, Entry, KeyOrder> m_entries;
};
