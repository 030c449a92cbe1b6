/*
 * Serves an icon from picture files, chosen by size. The constructor reads only each file's header
 * to learn its size, keeps one file per size and sorts them by area. For each request, bestFor
 * picks a file, and pixmap decodes that file anew and scales it to the size actualSize allows.
 * paint asks for device pixels and centres the result.
 */
#include "toolkit/qt/ArtworkIconEngine.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

long long areaOf(const QSize& size)
{
    // Widened before the multiply, so a large width times height cannot overflow int.
    return static_cast<long long>(size.width()) * size.height();
}

}

ArtworkIconEngine::ArtworkIconEngine(const QStringList& files)
{
    for (const QString& file : files) {
        QSize size = QImageReader(file).size();
        // A file that cannot be read gives an invalid size and is skipped, as is a picture with a
        // zero side.
        if (!size.isValid() || size.isEmpty())
            continue;
        // A later file of the same size takes the place of the earlier one.
        auto same
            = std::find_if(m_files.begin(), m_files.end(), [&](const auto& f) { return f.first == size; });
        if (same != m_files.end())
            same->second = file;
        else
            m_files.emplace_back(size, file);
    }
    // Stable, so sizes of equal area, such as 32 by 16 and 16 by 32, keep the order in which they
    // first appeared.
    std::stable_sort(m_files.begin(), m_files.end(),
        [](const auto& a, const auto& b) { return areaOf(a.first) < areaOf(b.first); });
}

const std::pair<QSize, QString>* ArtworkIconEngine::bestFor(const QSize& size) const
{
    if (m_files.empty())
        return nullptr;
    for (const auto& file : m_files) {
        // Both sides must cover the request: with files of 16x16, 32x32 and 64x64, a request of
        // 20x40 gets 64x64, and a request of 300x300 falls through to the largest.
        if (file.first.width() >= size.width() && file.first.height() >= size.height())
            return &file;
    }
    return &m_files.back();
}

QSize ArtworkIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    const auto* best = bestFor(size);
    if (!best)
        return {};
    QSize actual = best->first;
    // A larger picture is scaled down to fit; a smaller one is never scaled up.
    if (actual.width() > size.width() || actual.height() > size.height())
        actual.scale(size, Qt::KeepAspectRatio);
    return actual;
}

QPixmap ArtworkIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    const auto* best = bestFor(size);
    if (!best)
        return {};
    QImage image = QImageReader(best->second).read();
    if (image.isNull())
        return {};
    // Scaled as a pixmap, as Qt's own file icons are: the same pixels as before.
    QPixmap picture = QPixmap::fromImage(std::move(image));
    const QSize actual = actualSize(size, mode, state);
    if (picture.size() != actual)
        picture = picture.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

void ArtworkIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    // Without a device the ratio is 1; otherwise the rectangle's size is multiplied by it, so a
    // 16x16 rectangle at ratio 2 asks for 32x32.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap picture = pixmap(rect.size() * ratio, mode, state);
    if (picture.isNull())
        return;
    picture.setDevicePixelRatio(ratio);
    const QSize shown = picture.size() / ratio;
    // Centred in the rectangle, as an icon of fewer pixels is drawn.
    painter->drawPixmap(QRect(rect.center() - QPoint(shown.width() / 2, shown.height() / 2), shown), picture);
}

QList<QSize> ArtworkIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (const auto& file : m_files)
        sizes.append(file.first);
    return sizes;
}

QIconEngine* ArtworkIconEngine::clone() const
{
    auto* copy = new ArtworkIconEngine();
    copy->m_files = m_files;
    return copy;
}

QString ArtworkIconEngine::key() const
{
    return QStringLiteral("NimbrelArtwork");
}

bool ArtworkIconEngine::isNull()
{
    return m_files.empty();
}
