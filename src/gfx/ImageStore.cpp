/*
 * Decodes picture bytes into shared, unchanging images and keeps one per key, each key with the
 * newest version it has seen so that older updates are ignored. Decoding runs before the mutex is
 * taken, and replaced pictures are released after it is let go.
 */
#include "gfx/ImageStore.h"

#include "gfx/Image.h"

#include <QImage>

#include <climits>
#include <functional>

// Owner first, then slot, so one owner's entries lie together in the map, as forget needs.
bool ImageStore::KeyOrder::operator()(const ImageKey& a, const ImageKey& b) const
{
    if (a.owner != b.owner)
        return std::less<const void*>()(a.owner, b.owner);
    return a.slot < b.slot;
}

std::shared_ptr<const Image> ImageStore::decode(std::string_view bytes, ImagePurpose purpose)
{
    QImage image;
    // loadFromData takes an int length, so longer inputs are refused before the cast.
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)
        || !image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()))
        || image.isNull())
        return nullptr;
    const ImageBox box = imageBox(purpose);
    // Only shrinks, keeping proportions: 400 by 200 in a 100 by 100 box becomes 100 by 50.
    if (image.width() > box.width || image.height() > box.height)
        image = image.scaled(QSize(box.width, box.height), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return std::make_shared<const Image>(image);
}

bool ImageStore::takeVersionLocked(const ImageKey& key, uint32_t version, Entry*& entry)
{
    // operator[] adds a missing key with version 0, so its first call passes; an equal version
    // passes too.
    entry = &m_entries[key];
    if (version < entry->version)
        return false;
    entry->version = version;
    return true;
}

bool ImageStore::keep(const ImageKey& key, uint32_t version, std::string_view bytes, ImagePurpose purpose)
{
    std::shared_ptr<const Image> picture = decode(bytes, purpose);
    if (!picture)
        return false;
    std::shared_ptr<const Image> replaced;
    {
        std::lock_guard guard(m_lock);
        Entry* entry = nullptr;
        // Answers true whenever the bytes decode, even when a stale version leaves the kept
        // picture as it was.
        if (takeVersionLocked(key, version, entry))
            replaced = std::exchange(entry->picture, std::move(picture));
    }
    // The pictures go outside the lock: the last holder may be a painter.
    return true;
}

void ImageStore::drop(const ImageKey& key, uint32_t version)
{
    std::shared_ptr<const Image> dropped;
    std::lock_guard guard(m_lock);
    Entry* entry = nullptr;
    // The entry and its version stay with no picture, so later stale keeps are still refused;
    // count skips such entries.
    if (takeVersionLocked(key, version, entry))
        dropped = std::exchange(entry->picture, nullptr);
}

void ImageStore::forget(const void* owner)
{
    std::lock_guard guard(m_lock);
    auto first = m_entries.lower_bound(ImageKey { owner, 0 });
    auto last = first;
    while (last != m_entries.end() && last->first.owner == owner)
        ++last;
    m_entries.erase(first, last);
}

std::shared_ptr<const Image> ImageStore::picture(const ImageKey& key) const
{
    std::lock_guard guard(m_lock);
    auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : found->second.picture;
}

int ImageStore::count() const
{
    std::lock_guard guard(m_lock);
    int pictures = 0;
    for (const auto& [key, entry] : m_entries)
        pictures += entry.picture ? 1 : 0;
    return pictures;
}
