#pragma once

#include "docs/Forward.h"
#include "docs/TileView.h"
#include "net/ImageDownloadJob.h"
#include "net/ImageDownloadListener.h"

#include <QImage>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// One of the two small pictures of a tile: slot A is the Tesk's icon, slot B its badge. It
// shows, by preference, a placeholder while its image downloads, the image, or its text.
// Any thread; the getters answer copies.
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

    // Shows a text: drops the image, the URL and a pending download.
    void setText(std::string_view);
    // Shows the image at the URL, scaled to fit 16 by 16: decoded from the download cache when
    // it holds the URL, else downloaded (kind 64).
    void loadUrl(std::string_view url);
    // Back to nothing.
    void clear();

    bool isEmpty() const;
    bool isShown() const;
    void setShown(bool);
    bool isDownloading() const;
    std::optional<std::string> text() const;
    std::optional<std::string> url() const;
    QImage image() const;

    void onImageDownloaded(ImageDownloadJob&, uint16_t slot, const std::optional<QImage>&) override;

private:
    // Drops image, URL, text and download state; answers the download to cancel, which the
    // caller does after releasing the lock (a listener call in progress holds the job's lock).
    ImageDownloadJob::Handle dropLocked();

    TeskDocument& m_owner;
    const IconSlotId m_id;
    mutable std::mutex m_lock;
    bool m_shown { true };
    bool m_empty { true };
    bool m_downloading { false };
    uint32_t m_generation { 0 }; // counts the values given, so a late answer finds it is stale
    std::optional<std::string> m_text;
    std::optional<std::string> m_url;
    QImage m_image;
    ImageDownloadJob::Handle m_download;
};
