/*
 * Tracks one Tesk's banner picture with a version counter guarded by m_lock. Each load bumps the
 * version, cancels the earlier download and drops the sink's earlier picture. It then serves the
 * bytes from the download cache or posts an ImageDownloadJob. load and onImageDownloaded decode
 * through keep outside the lock and set a state only if the version is unchanged, so a late answer
 * for an older request changes nothing.
 */
#include "docs/TeskBanner.h"

#include "core/JobPool.h"
#include "docs/TeskDocument.h"
#include "net/DownloadCache.h"
#include "text/TextBuffer.h"

#include <optional>
#include <utility>

TeskBanner::TeskBanner(TeskDocument& owner)
    : m_owner(owner)
{ }

TeskBanner::~TeskBanner()
{
    ImageDownloadJob::Handle download;
    {
        std::lock_guard guard(m_lock);
        // The handle is taken under the lock but cancelled outside it, because cancelling waits
        // for a running listener call and onImageDownloaded itself takes m_lock.
        download = std::exchange(m_download, {});
    }
    download.cancel();
}

PictureState TeskBanner::state() const
{
    std::lock_guard guard(m_lock);
    return m_state;
}

ImageKey TeskBanner::imageKey() const
{
    // The slots after the two icon slots' 0 and 1.
    return { &m_owner, 2 };
}

void TeskBanner::onImageDownloaded(ImageDownloadJob& job, uint16_t, std::string_view bytes)
{
    uint32_t version;
    {
        std::lock_guard guard(m_lock);
        version = m_version;
    }
    const bool decoded = keep(version, bytes);
    {
        std::lock_guard guard(m_lock);
        if (version != m_version)
            return;
        m_state = decoded ? PictureState::Loaded : PictureState::Failed;
    }
    if (!decoded) {
        // Bytes that do not decode leave the cache, so the next load downloads them again.
        if (DownloadCache* cache = m_owner.services().downloadCache)
            cache->remove(job.url());
    }
}

bool TeskBanner::keep(uint32_t version, std::string_view bytes) const
{
    ImageSink* images = m_owner.services().images;
    return images ? images->keep(imageKey(), version, bytes, ImagePurpose::Banner) : !bytes.empty();
}

void TeskBanner::load(const std::string& url)
{
    const EngineServices& services = m_owner.services();
    ImageDownloadJob::Handle old;
    uint32_t version;
    {
        std::lock_guard guard(m_lock);
        old = std::exchange(m_download, {});
        version = ++m_version;
        m_state = PictureState::None;
    }
    old.cancel();
    if (ImageSink* images = services.images)
        images->drop(imageKey(), version);
    if (DownloadCache* cache = services.downloadCache) {
        if (std::optional<TextBuffer> bytes = cache->lookup(url)) {
            // Cached bytes that do not decode fall through to a fresh download.
            if (keep(version, bytes->view())) {
                std::lock_guard guard(m_lock);
                if (version == m_version)
                    m_state = PictureState::Loaded;
                return;
            }
        }
    }
    JobPool* pool = services.jobPool;
    if (!pool || !services.http) {
        std::lock_guard guard(m_lock);
        if (version == m_version)
            m_state = PictureState::Failed;
        return;
    }
    auto* job = new ImageDownloadJob(
        this, 0, url, *services.http, services.downloadCache, ImageDownloadJob::Purpose::Banner);
    {
        std::lock_guard guard(m_lock);
        // A newer load meanwhile makes this job stale, so it is deleted without being posted.
        if (version != m_version) {
            delete job;
            return;
        }
        m_download = job->handle();
        m_state = PictureState::Loading;
    }
    pool->post(job);
}
