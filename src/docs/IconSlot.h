#pragma once

#include "docs/Forward.h"

#include <QImage>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// One of the two small pictures of a tile: slot A is the Tesk's icon, slot B its badge. It
// shows, by preference, a placeholder while its image downloads, the image, or its text.
// Any thread; the getters answer copies.
class IconSlot
{
public:
    // Images are scaled down to fit this square.
    static constexpr int ImageSize = 16;

    explicit IconSlot(TeskDocument& owner);
    ~IconSlot();
    IconSlot(const IconSlot&) = delete;
    IconSlot& operator=(const IconSlot&) = delete;

    TeskDocument& owner() const { return m_owner; }

    // Shows a text: drops the image, the URL and a pending download.
    void setText(std::string_view);
    // Shows the image at the URL: from the download cache when it holds it, else downloaded.
    void loadUrl(std::string_view url);
    // Back to nothing.
    void clear();
    // A download for the URL ended, with the decoded image or without one. Ignored when the
    // slot was given another value meanwhile.
    void downloadEnded(std::string_view url, const QImage&);

    bool isEmpty() const;
    bool isShown() const;
    void setShown(bool);
    bool isDownloading() const;
    std::optional<std::string> text() const;
    std::optional<std::string> url() const;
    QImage image() const;

private:
    void setImage(const QImage&);
    void dropLocked();

    TeskDocument& m_owner;
    mutable std::mutex m_lock;
    bool m_shown { true };
    bool m_empty { true };
    bool m_downloading { false };
    std::optional<std::string> m_text;
    std::optional<std::string> m_url;
    QImage m_image;
};
