#pragma once

#include "docs/Forward.h"
#include "docs/PictureState.h"
#include "docs/TileView.h"
#include "net/ImageDownloadJob.h"
#include "net/ImageDownloadListener.h"
#include "net/ImageSink.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// One of the two small pictures of a tile: slot A is the Tesk's icon, slot B its badge. It
// shows, by preference, a placeholder while its picture downloads, the picture, or its text.
// It keeps the address and the picture's state; the picture goes to the document's image sink
// under imageKey(). Any thread; the getters answer copies.
class IconSlot final : public ImageDownloadListener
{
public:
    IconSlot(TeskDocument& owner, IconSlotId);
    // Cancels a pending download: its listener call is over when this returns.
    ~IconSlot() override;
    IconSlot(const IconSlot&) = delete;
    IconSlot& operator=(const IconSlot&) = delete;

    TeskDocument& owner() const { return m_owner; }
    IconSlotId id() const { return m_id; }
    // Where the image sink keeps this slot's picture.
    ImageKey imageKey() const;

    // Shows a text: drops the picture, the URL and a pending download.
    void setText(std::string_view);
    // Shows the picture at the URL, scaled to fit 16 by 16: decoded from the download cache
    // when it holds the URL, else downloaded (kind 64).
    void loadUrl(std::string_view url);
    // Back to nothing.
    void clear();

    bool isEmpty() const;
    bool isShown() const;
    void setShown(bool);
    PictureState pictureState() const;
    bool isDownloading() const { return pictureState() == PictureState::Loading; }
    std::optional<std::string> text() const;
    std::optional<std::string> url() const;

    void onImageDownloaded(ImageDownloadJob&, uint16_t slot, std::string_view bytes) override;

private:
    // Drops picture, URL, text and download state; answers the download to cancel, which the
    // caller hands to release after releasing the lock (a listener call in progress holds the
    // job's lock).
    ImageDownloadJob::Handle dropLocked();
    // Cancels the old download and tells the image sink that the picture of earlier versions
    // is gone.
    void release(ImageDownloadJob::Handle old, uint32_t generation);
    // Hands a picture's bytes to the image sink; answers whether they are a picture.
    bool keepPicture(uint32_t generation, std::string_view bytes) const;

    TeskDocument& m_owner;
    const IconSlotId m_id;
    mutable std::mutex m_lock;
    bool m_shown { true };
    bool m_empty { true };
    PictureState m_state { PictureState::None };
    uint32_t m_generation { 0 }; // counts the values given, so a late answer finds it is stale
    std::optional<std::string> m_text;
    std::optional<std::string> m_url;
    ImageDownloadJob::Handle m_download;
};
