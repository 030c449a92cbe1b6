#include "docs/IconSlot.h"

#include <Qt>

IconSlot::IconSlot(TeskDocument& owner)
    : m_owner(owner)
{ }

IconSlot::~IconSlot() = default;

void IconSlot::dropLocked()
{
    m_downloading = false;
    m_text.reset();
    m_url.reset();
    m_image = QImage();
}

void IconSlot::setText(std::string_view text)
{
    std::lock_guard guard(m_lock);
    dropLocked();
    m_text = std::string(text);
    m_empty = false;
}

void IconSlot::loadUrl(std::string_view url)
{
    std::lock_guard guard(m_lock);
    dropLocked();
    m_url = std::string(url);
    m_empty = false;
}

void IconSlot::clear()
{
    std::lock_guard guard(m_lock);
    dropLocked();
    m_empty = true;
}

void IconSlot::setImage(const QImage& image)
{
    if (image.isNull()) {
        m_image = QImage();
        return;
    }
    m_image = image.width() > ImageSize || image.height() > ImageSize
        ? image.scaled(ImageSize, ImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : image;
}

void IconSlot::downloadEnded(std::string_view url, const QImage& image)
{
    std::lock_guard guard(m_lock);
    if (!m_downloading || !m_url || *m_url != url)
        return;
    m_downloading = false;
    setImage(image);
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
