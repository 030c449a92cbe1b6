#pragma once

#include "docs/Forward.h"
#include "docs/PictureState.h"
#include "net/ImageDownloadJob.h"
#include "net/ImageDownloadListener.h"
#include "net/ImageSink.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

// The banner of a Tesk's setup window, scaled to fit 234 by 60. It keeps where the picture
// stands; the picture goes to the document's image sink under imageKey(). Any thread.
class TeskBanner final : public ImageDownloadListener
{
public:
    explicit TeskBanner(TeskDocument& owner);
    // Cancels a pending download: its listener call is over when this returns.
    ~TeskBanner() override;
    TeskBanner(const TeskBanner&) = delete;
    TeskBanner& operator=(const TeskBanner&) = delete;

    PictureState state() const;
    ImageKey imageKey() const;
    // Takes the picture from the download cache, else downloads it (kind 64). A banner asked
    // for before no longer reports.
    void load(const std::string& url);

    void onImageDownloaded(ImageDownloadJob&, uint16_t slot, std::string_view bytes) override;

private:
    // Hands the bytes to the image sink; answers whether they are a picture (without a sink
    // nothing decodes, and bytes that came stand for the picture).
    bool keep(uint32_t version, std::string_view bytes) const;

    TeskDocument& m_owner;
    mutable std::mutex m_lock;
    PictureState m_state { PictureState::None };
    uint32_t m_version { 0 }; // counts the banners asked for, so a late answer is stale
    ImageDownloadJob::Handle m_download;
};
