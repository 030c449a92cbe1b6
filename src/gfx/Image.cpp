/*
 * Holds a picture as premultiplied 32-bit pixels, with an optional variant exactly twice the size
 * that is used on surfaces of pixel ratio 1.5 or more. Pixels come from resources, encoded bytes
 * or another image. They can be resized, recoloured through HSL, and drawn whole, in part or tiled
 * onto a DrawSurface. Drawing into the image goes through acquireSurface, which returns with
 * m_lock held until the matching releaseSurface. While a surface is out, the calls that replace or
 * recolour pixels refuse and return false or do nothing.
 */
#include "gfx/Image.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "gfx/Colour.h"
#include "gfx/DrawSurface.h"
#include "gfx/ImageErrorListener.h"

namespace {

constexpr QImage::Format PixelFormat = QImage::Format_ARGB32_Premultiplied;
constexpr QRgb OpaqueBlack = 0xFF000000;

std::atomic<int> s_liveCount { 0 };

// A non-positive size gives a null image, which the rest of the class treats as empty.
QImage blackPixels(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage pixels(width, height, PixelFormat);
    pixels.fill(OpaqueBlack);
    return pixels;
}

// The pixel ratio is reset so that one image pixel covers one logical pixel. The 2x variant is
// scaled explicitly into a target rectangle.
QImage toPixelFormat(const QImage& picture)
{
    QImage pixels = picture.convertToFormat(PixelFormat);
    pixels.setDevicePixelRatio(1);
    return pixels;
}

QImage resized(const QImage& old, int width, int height, ResizeContent content)
{
    if (width <= 0 || height <= 0)
        return {};
    if (old.isNull())
        return blackPixels(width, height);
    if (content == ResizeContent::Stretch)
        return old.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(PixelFormat);
    // Keeping the content crops or pads at the right and bottom: a 10x10 image made 20x5 keeps its
    // top five rows and fills the right half black. Source mode copies transparent pixels as they
    // are instead of blending them over the black.
    QImage pixels = blackPixels(width, height);
    QPainter painter(&pixels);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, old);
    return pixels;
}

// Applies change to every pixel's colour, keeping its alpha. Neighbouring pixels often share
// a colour, so the last answer is kept.
template <typename Change> void changeColours(QImage& pixels, Change change)
{
    if (pixels.isNull())
        return;
    QRgb lastIn = 0;
    QRgb lastOut = 0;
    bool haveLast = false;
    for (int y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb in = line[x];
            // Fully transparent pixels are left alone.
            if (qAlpha(in) == 0)
                continue;
            // The cache key is the premultiplied value, so one colour at two different alphas is
            // converted twice.
            if (!haveLast || in != lastIn) {
                const QRgb plain = qUnpremultiply(in);
                const Colour colour
                    = change(Colour { uint8_t(qRed(plain)), uint8_t(qGreen(plain)), uint8_t(qBlue(plain)) });
                lastIn = in;
                lastOut = qPremultiply(qRgba(colour.red, colour.green, colour.blue, qAlpha(in)));
                haveLast = true;
            }
            line[x] = lastOut;
        }
    }
}

// Draws a one-pixel black frame. The side columns skip the top and bottom rows.
void outline(QPainter& painter, int left, int top, int right, int bottom)
{
    const QColor black(0, 0, 0);
    painter.fillRect(QRect(left, top, right - left, 1), black);
    painter.fillRect(QRect(left, bottom - 1, right - left, 1), black);
    painter.fillRect(QRect(left, top + 1, 1, bottom - top - 2), black);
    painter.fillRect(QRect(right - 1, top + 1, 1, bottom - top - 2), black);
}

} // namespace

struct Image::Data
{
    QImage pixels;
    QImage doublePixels; // twice the size of pixels, or null
    bool transparent { false };
    bool bordered { false };
    bool ready { true };
    ImageErrorListener* errorListener { nullptr };
    // The nesting count of acquireSurface calls; the surface exists while this count is positive.
    int surfaceCount { 0 };
    std::unique_ptr<DrawSurface> surface;
};

Image::Image()
    : m_data(std::make_unique<Data>())
{
    ++s_liveCount;
}

Image::Image(int width, int height)
    : Image()
{
    m_data->pixels = blackPixels(width, height);
}

Image::Image(const QImage& picture)
    : Image()
{
    if (picture.isNull())
        return;
    m_data->pixels = toPixelFormat(picture);
    // Transparency follows whether the source format has an alpha channel, not whether any pixel
    // is see-through.
    m_data->transparent = picture.hasAlphaChannel();
}

Image::~Image()
{
    // Ends the painter while the pixels it paints on are still alive.
    m_data->surface.reset();
    --s_liveCount;
}

std::unique_ptr<Image> Image::fromArtwork(std::string_view name)
{
    const QString path
        = QStringLiteral(":/nimbrel/images/") + QString::fromUtf8(name.data(), qsizetype(name.size()));
    QImage single(path + QStringLiteral(".png"));
    if (single.isNull())
        return nullptr;
    auto image = std::make_unique<Image>(single);
    QImage twice(path + QStringLiteral("@2x.png"));
    // A variant of any other size would draw misplaced; the 1x pixels serve instead.
    if (!twice.isNull() && twice.size() == single.size() * 2)
        image->m_data->doublePixels = toPixelFormat(twice);
    return image;
}

int Image::liveCount()
{
    return s_liveCount;
}

bool Image::loadPicture(std::string_view bytes)
{
    if (bytes.empty())
        return false;
    // The bytes are decoded before locking. A failed decode, or a surface in use, leaves the image
    // as it was. New 1x pixels drop any 2x variant, which would no longer match them.
    QImage picture;
    if (!picture.loadFromData(
            reinterpret_cast<const uchar*>(bytes.data()), static_cast<qsizetype>(bytes.size())))
        return false;
    std::lock_guard guard(m_lock);
    if (m_data->surfaceCount > 0)
        return false;
    m_data->pixels = toPixelFormat(picture);
    m_data->doublePixels = {};
    m_data->transparent = picture.hasAlphaChannel();
    return true;
}

bool Image::loadDoublePicture(std::string_view bytes)
{
    if (bytes.empty())
        return false;
    QImage picture;
    if (!picture.loadFromData(
            reinterpret_cast<const uchar*>(bytes.data()), static_cast<qsizetype>(bytes.size())))
        return false;
    std::lock_guard guard(m_lock);
    // The variant must fit the current 1x pixels at exactly twice their size.
    if (m_data->surfaceCount > 0 || m_data->pixels.isNull() || picture.size() != m_data->pixels.size() * 2)
        return false;
    m_data->doublePixels = toPixelFormat(picture);
    return true;
}

void Image::resize(int width, int height, ResizeContent content)
{
    std::lock_guard guard(m_lock);
    // Negative sizes count as zero, which gives an empty image. An unchanged size leaves the
    // pixels untouched.
    width = std::max(0, width);
    height = std::max(0, height);
    const QImage& old = m_data->pixels;
    if (m_data->surfaceCount > 0 || (old.width() == width && old.height() == height))
        return;
    if (!m_data->doublePixels.isNull())
        m_data->doublePixels = resized(m_data->doublePixels, width * 2, height * 2, content);
    m_data->pixels = resized(old, width, height, content);
}

std::unique_ptr<Image> Image::copy() const
{
    auto image = std::make_unique<Image>();
    image->copyFrom(*this);
    // copyFrom leaves the ready flag alone, so copy() carries it over itself.
    image->m_data->ready = isReady();
    return image;
}

bool Image::copyFrom(const Image& other)
{
    // Copying an image onto itself does nothing and avoids taking the same lock twice.
    if (&other == this)
        return true;
    std::lock_guard guard(m_lock);
    std::lock_guard otherGuard(other.m_lock);
    if (m_data->surfaceCount > 0)
        return false;
    // QImage::copy gives this image pixels of its own, so later drawing on either image does not
    // show in the other.
    m_data->pixels = other.m_data->pixels.copy();
    m_data->doublePixels = other.m_data->doublePixels.copy();
    m_data->transparent = other.m_data->transparent;
    m_data->bordered = other.m_data->bordered;
    return true;
}

DrawSurface& Image::acquireSurface()
{
    m_lock.lock();
    // Only the first acquire makes the surface; nested acquires return the same one. With null
    // pixels the painter is never begun, so the surface is inactive and draws nothing.
    if (m_data->surfaceCount++ == 0) {
        // Drawing changes the 1x pixels only; a 2x variant would no longer match them.
        m_data->doublePixels = {};
        auto painter = std::make_unique<QPainter>();
        if (!m_data->pixels.isNull())
            painter->begin(&m_data->pixels);
        m_data->surface = std::make_unique<DrawSurface>(std::move(painter));
    }
    return *m_data->surface;
}

void Image::releaseSurface()
{
    std::lock_guard guard(m_lock);
    if (m_data->surfaceCount == 0)
        return;
    // The last release destroys the surface, which ends its painter on the pixels.
    if (--m_data->surfaceCount == 0)
        m_data->surface.reset();
    m_lock.unlock(); // the hold taken by acquireSurface
}

Size Image::size() const
{
    std::lock_guard guard(m_lock);
    // A bordered image is two pixels wider and higher, to fit its frame.
    const int border = m_data->bordered ? 2 : 0;
    return { m_data->pixels.width() + border, m_data->pixels.height() + border };
}

bool Image::isEmpty() const
{
    std::lock_guard guard(m_lock);
    return m_data->pixels.isNull();
}

bool Image::isTransparent() const
{
    std::lock_guard guard(m_lock);
    return m_data->transparent;
}

bool Image::isBordered() const
{
    std::lock_guard guard(m_lock);
    return m_data->bordered;
}

void Image::setBordered(bool bordered)
{
    std::lock_guard guard(m_lock);
    m_data->bordered = bordered;
}

bool Image::isReady() const
{
    std::lock_guard guard(m_lock);
    return m_data->ready;
}

void Image::setReady(bool ready)
{
    std::lock_guard guard(m_lock);
    m_data->ready = ready;
}

bool Image::hasDoubleResolution() const
{
    std::lock_guard guard(m_lock);
    return !m_data->doublePixels.isNull();
}

void Image::setErrorListener(ImageErrorListener* listener)
{
    std::lock_guard guard(m_lock);
    m_data->errorListener = listener;
}

void Image::reportCopyFailure() const
{
    // Called with m_lock held, from the drawing calls, when the target surface is inactive.
    if (m_data->errorListener)
        m_data->errorListener->onImageCopyFailed(*this);
}

void Image::drawLocked(DrawSurface& surface, int x, int y) const
{
    QPainter& painter = surface.painter();
    const QImage& pixels = m_data->pixels;
    if (m_data->bordered) {
        outline(painter, x, y, x + pixels.width() + 2, y + pixels.height() + 2);
        ++x;
        ++y;
    }
    // The 2x pixels are scaled into the 1x picture's logical rectangle, which at ratio 2 maps them
    // one to one onto device pixels.
    if (surface.devicePixelRatio() >= 1.5 && !m_data->doublePixels.isNull())
        painter.drawImage(QRect(x, y, pixels.width(), pixels.height()), m_data->doublePixels);
    else
        painter.drawImage(x, y, pixels);
}

void Image::draw(DrawSurface& surface, int x, int y) const
{
    std::lock_guard guard(m_lock);
    if (m_data->pixels.isNull())
        return;
    if (!surface.isActive()) {
        reportCopyFailure();
        return;
    }
    drawLocked(surface, x, y);
}

void Image::drawPart(DrawSurface& surface, int x, int y, int srcX, int srcY, int width, int height) const
{
    std::lock_guard guard(m_lock);
    if (m_data->pixels.isNull() || width <= 0 || height <= 0)
        return;
    if (!surface.isActive()) {
        reportCopyFailure();
        return;
    }
    // Only the part that lies inside the picture, at the place it would have had.
    const QRect part = QRect(srcX, srcY, width, height) & m_data->pixels.rect();
    if (part.isEmpty())
        return;
    // For example, in a 10x10 picture, a part at -2,3 of 5 by 20 is cut to 0,3 of 3 by 7 and drawn
    // at x + 2, y. The border is not drawn here.
    const QRect target(x + part.x() - srcX, y + part.y() - srcY, part.width(), part.height());
    QPainter& painter = surface.painter();
    if (surface.devicePixelRatio() >= 1.5 && !m_data->doublePixels.isNull())
        painter.drawImage(target, m_data->doublePixels,
            QRect(part.x() * 2, part.y() * 2, part.width() * 2, part.height() * 2));
    else
        painter.drawImage(target.topLeft(), m_data->pixels, part);
}

void Image::drawTiled(DrawSurface& surface, int x, int y, int width, int height) const
{
    std::lock_guard guard(m_lock);
    if (m_data->pixels.isNull())
        return;
    if (!surface.isActive()) {
        reportCopyFailure();
        return;
    }
    // A non-positive area draws the image once, without repeating it.
    if (width <= 0 || height <= 0) {
        drawLocked(surface, x, y);
        return;
    }
    // Steps by the bordered size, so bordered tiles lie frame to frame. The last row and column
    // may run past the area, which is not clipped here.
    const Size step = size();
    for (int top = 0; top < height; top += step.height) {
        for (int left = 0; left < width; left += step.width)
            drawLocked(surface, x + left, y + top);
    }
}

bool Image::rotateHue(double delta)
{
    std::lock_guard guard(m_lock);
    if (m_data->surfaceCount > 0)
        return false;
    auto rotate = [delta](Colour colour) {
        HslColour hsl = toHsl(colour);
        // The hue may pass 360, and toRgb wraps it. Rotating pure red by 120 gives pure green.
        hsl.hue += delta;
        return toRgb(hsl);
    };
    changeColours(m_data->pixels, rotate);
    changeColours(m_data->doublePixels, rotate);
    return true;
}

bool Image::scaleLightness(int percent)
{
    std::lock_guard guard(m_lock);
    if (m_data->surfaceCount > 0)
        return false;
    auto scale = [percent](Colour colour) {
        HslColour hsl = toHsl(colour);
        // Greys keep saturation 0 and stay grey. Above 100 percent, toRgb clamps the lightness to
        // 1.
        hsl.lightness *= percent * 0.01;
        return toRgb(hsl);
    };
    changeColours(m_data->pixels, scale);
    changeColours(m_data->doublePixels, scale);
    return true;
}

const QImage& Image::pixels() const
{
    // Returned without taking the lock.
    return m_data->pixels;
}

const QImage& Image::doublePixels() const
{
    return m_data->doublePixels;
}
