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
    ImageDownloadJob::Handle download;
    {
        std::lock_guard guard(m_lock);
        download = std::exchange(m_download, {});
    }
    download.cancel();
}

ImageDownloadJob::Handle IconSlot::dropLocked()
{
    ++m_generation;
    m_downloading = false;
    m_text.reset();
    m_url.reset();
    m_image = QImage();
    return std::exchange(m_download, {});
}

void IconSlot::setText(std::string_view text)
{
    ImageDownloadJob::Handle old;
    {
        std::lock_guard guard(m_lock);
        old = dropLocked();
        m_text = std::string(text);
        m_empty = false;
    }
    old.cancel();
}

void IconSlot::clear()
{
    ImageDownloadJob::Handle old;
    {
        std::lock_guard guard(m_lock);
        old = dropLocked();
        m_empty = true;
    }
    old.cancel();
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
    old.cancel();

    std::optional<QImage> image;
    bool cached = false;
    if (DownloadCache* cache = m_owner.services().downloadCache) {
        if (std::optional<TextBuffer> bytes = cache->lookup(url)) {
            cached = true;
            image = ImageDownloadJob::decodeImage(bytes->view(), ImageDownloadJob::Purpose::Icon);
            // Bytes that do not decode are dropped, so that the next load downloads again.
            if (!image)
                cache->remove(url);
        }
    }

    JobPool* pool = m_owner.services().jobPool;
    ImageDownloadJob* job = nullptr;
    {
        std::lock_guard guard(m_lock);
        if (generation != m_generation)
            return;
        if (image) {
            m_image = *image;
        } else if (!cached && pool) {
            job = new ImageDownloadJob(
                this, static_cast<uint16_t>(m_id), std::string(url), m_owner.services().downloadCache);
            m_download = job->handle();
            m_downloading = true;
        }
    }
    if (job)
        pool->post(job);
}

void IconSlot::onImageDownloaded(ImageDownloadJob& job, uint16_t, const std::optional<QImage>& image)
{
    {
        std::lock_guard guard(m_lock);
        if (!m_downloading || !m_url || *m_url != job.url())
            return;
        // The handle stays until the next value: cancelling it is how the slot's destruction
        // waits for this call to end.
        m_downloading = false;
        if (image)
            m_image = *image;
    }
    if (!image) {
        if (DownloadCache* cache = m_owner.services().downloadCache)
            cache->remove(job.url());
    }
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

bool IconSlot::isDownloading() const
{
    std::lock_guard guard(m_lock);
    return m_downloading;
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

QImage IconSlot::image() const
{
    std::lock_guard guard(m_lock);
    return m_image;
}
