/*
 * Keeps the state of one tile picture slot and fetches its picture, first from the download cache,
 * else through a download job posted to the pool. Every change of value goes through dropLocked,
 * which bumps m_generation under m_lock and hands back the pending download; release then cancels
 * it and clears the sink outside the lock. Work done outside the lock, such as a cache decode or a
 * download answer, compares its saved generation with the current one before writing, so a late
 * result never overwrites a newer value.
 */
#include "docs/IconSlot.h"

#include "core/JobPool.h"
#include "docs/TeskDocument.h"
#include "net/DownloadCache.h"
#include "text/TextBuffer.h"

#include <utility>

IconSlot::IconSlot(TeskDocument& owner, IconSlotId id)
    : m_owner(owner)
    , m_id(id)
{ }

IconSlot::~IconSlot()
{
    // The handle is taken under the lock but cancelled after it, since onImageDownloaded takes
    // m_lock and cancel waits for a listener call in progress.
    ImageDownloadJob::Handle download;
    {
        std::lock_guard guard(m_lock);
        download = std::exchange(m_download, {});
    }
    download.cancel();
}

ImageKey IconSlot::imageKey() const
{
    // The owning document's address plus the slot id keep the two slots of one document, and those
    // of different documents, apart in the sink.
    return { &m_owner, static_cast<uint16_t>(m_id) };
}

ImageDownloadJob::Handle IconSlot::dropLocked()
{
    ++m_generation;
    m_state = PictureState::None;
    m_text.reset();
    m_url.reset();
    return std::exchange(m_download, {});
}

void IconSlot::release(ImageDownloadJob::Handle old, uint32_t generation)
{
    old.cancel();
    if (ImageSink* images = m_owner.services().images)
        images->drop(imageKey(), generation);
}

bool IconSlot::keepPicture(uint32_t generation, std::string_view bytes) const
{
    // Without a sink nothing decodes: bytes that came stand for the picture.
    ImageSink* images = m_owner.services().images;
    // Empty bytes without a sink count as a failed picture.
    return images ? images->keep(imageKey(), generation, bytes, ImagePurpose::Icon) : !bytes.empty();
}

void IconSlot::setText(std::string_view text)
{
    ImageDownloadJob::Handle old;
    uint32_t generation;
    {
        std::lock_guard guard(m_lock);
        old = dropLocked();
        m_text = std::string(text);
        m_empty = false;
        generation = m_generation;
    }
    release(std::move(old), generation);
}

void IconSlot::clear()
{
    ImageDownloadJob::Handle old;
    uint32_t generation;
    {
        std::lock_guard guard(m_lock);
        old = dropLocked();
        m_empty = true;
        generation = m_generation;
    }
    release(std::move(old), generation);
}

void IconSlot::loadUrl(std::string_view url)
{
    ImageDownloadJob::Handle old;
    uint32_t generation;
    {
        std::lock_guard guard(m_lock);
        old = dropLocked();
        m_url = std::string(url);
        m_empty = false;
        generation = m_generation;
    }
    release(std::move(old), generation);

    // Stays empty when there is no cache or the cache lacks the URL; then a download is tried.
    std::optional<bool> decoded; // set when the cache held the URL
    if (DownloadCache* cache = m_owner.services().downloadCache) {
        if (std::optional<TextBuffer> bytes = cache->lookup(url)) {
            decoded = keepPicture(generation, bytes->view());
            // Bytes that do not decode are dropped, so that the next load downloads again.
            if (!*decoded)
                cache->remove(url);
        }
    }

    JobPool* pool = m_owner.services().jobPool;
    const HttpClient* http = m_owner.services().http;
    ImageDownloadJob* job = nullptr;
    {
        std::lock_guard guard(m_lock);
        // Another setText, loadUrl or clear ran while the lock was released, for example this call
        // holding generation 5 finds 6; that newer value owns the state, so this call leaves it
        // alone.
        if (generation != m_generation)
            return;
        if (decoded) {
            m_state = *decoded ? PictureState::Loaded : PictureState::Failed;
        } else if (pool && http) {
            job = new ImageDownloadJob(
                this, static_cast<uint16_t>(m_id), std::string(url), *http, m_owner.services().downloadCache);
            m_download = job->handle();
            m_state = PictureState::Loading;
        } else {
            // Without a pool or an HTTP client there is no way to fetch, so the picture counts as
            // failed at once.
            m_state = PictureState::Failed;
        }
    }
    if (job)
        pool->post(job);
}

void IconSlot::onImageDownloaded(ImageDownloadJob& job, uint16_t, std::string_view bytes)
{
    uint32_t generation;
    {
        std::lock_guard guard(m_lock);
        // Ignores answers for a slot no longer loading, or whose URL has changed since the job was
        // made.
        if (m_state != PictureState::Loading || !m_url || *m_url != job.url())
            return;
        generation = m_generation;
    }
    // Decoded outside the slot's lock, which the painter takes; the sink ignores the picture
    // when a newer value came meanwhile.
    const bool decoded = keepPicture(generation, bytes);
    {
        std::lock_guard guard(m_lock);
        if (generation != m_generation)
            return;
        // The handle stays until the next value: cancelling it is how the slot's destruction
        // waits for this call to end.
        m_state = decoded ? PictureState::Loaded : PictureState::Failed;
    }
    // Undecodable bytes leave the cache, as in loadUrl, so a later load downloads them again.
    if (!decoded) {
        if (DownloadCache* cache = m_owner.services().downloadCache)
            cache->remove(job.url());
    }
    // The tile repaints in either case, to replace the placeholder.
    if (TileView* tile = m_owner.tile())
        tile->repaint();
}

bool IconSlot::isEmpty() const
{
    std::lock_guard guard(m_lock);
    return m_empty;
}

bool IconSlot::isShown() const
{
    std::lock_guard guard(m_lock);
    return m_shown;
}

void IconSlot::setShown(bool shown)
{
    std::lock_guard guard(m_lock);
    m_shown = shown;
}

PictureState IconSlot::pictureState() const
{
    std::lock_guard guard(m_lock);
    return m_state;
}

std::optional<std::string> IconSlot::text() const
{
    std::lock_guard guard(m_lock);
    return m_text;
}

std::optional<std::string> IconSlot::url() const
{
    std::lock_guard guard(m_lock);
    return m_url;
}
