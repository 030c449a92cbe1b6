#pragma once

#include "core/Lock.h"
#include "gfx/Size.h"

#include <memory>
#include <string_view>

class DrawSurface;
class ImageErrorListener;
class QImage;

enum class ResizeContent : unsigned char {
    KeepTopLeft, // the old pixels copied unscaled from the top left
    Stretch, // the old pixels scaled to the new size
};

// A 32-bit picture with alpha; transparency is the picture's own alpha channel. Sizes are in
// device-independent pixels. An image may also hold a variant at twice the resolution (from
// artwork "name@2x.png"), which is drawn instead on a surface of pixel ratio 2 or more and
// follows every change of size, hue and lightness; drawing into the image through its own
// surface drops it.
//
// Images are used from more than one thread: every operation holds the image's re-entrant
// lock, and an acquired surface holds it until released.
class Image
{
public:
    // An empty image (0 by 0).
    Image();
    // Opaque black pixels.
    Image(int width, int height);
    // A copy of a decoded picture (converted to 32 bits with alpha).
    explicit Image(const QImage&);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // The program's artwork NAME: ":/nimbrel/images/NAME.png" and, when present,
    // ":/nimbrel/images/NAME@2x.png". None when the first is missing or undecodable.
    static std::unique_ptr<Image> fromArtwork(std::string_view name);
    // How many images exist in the process.
    static int liveCount();

    Lock& lock() const { return m_lock; }

    // Decodes GIF, JPEG or PNG bytes into this image at their own size. False, and the image
    // unchanged, for no bytes, bytes that are not a picture, or while a surface is acquired.
    bool loadPicture(std::string_view bytes);
    // Decodes bytes as the variant at twice the resolution. False, and the image unchanged,
    // unless they decode to exactly twice its size, or while a surface is acquired.
    bool loadDoublePicture(std::string_view bytes);
    // Nothing when the size is the same or a surface is acquired; new pixels are opaque
    // black. Negative sizes count as 0.
    void resize(int width, int height, ResizeContent);
    // A new image with the same pixels, variants and flags.
    std::unique_ptr<Image> copy() const;
    // Takes the other image's pixels, variants, size and flags (not its listener or surface).
    // False while a surface of this image is acquired.
    bool copyFrom(const Image&);

    // A surface drawing into the 1x pixels; the lock is held until the matching release.
    // Acquiring again on the same thread answers the same surface.
    DrawSurface& acquireSurface();
    void releaseSurface();

    // Width and height, each 2 more when bordered.
    Size size() const;
    bool isEmpty() const;
    bool isTransparent() const;
    bool isBordered() const;
    void setBordered(bool);
    bool isReady() const;
    void setReady(bool);
    bool hasDoubleResolution() const;
    void setErrorListener(ImageErrorListener*);

    // With a border: a black one-pixel frame, the picture inside it at (x + 1, y + 1).
    // Transparent pixels show what lies below.
    void draw(DrawSurface&, int x, int y) const;
    // The part of the picture from (srcX, srcY), width by height, at (x, y); no border.
    void drawPart(DrawSurface&, int x, int y, int srcX, int srcY, int width, int height) const;
    // Whole copies from (x, y) in steps of the image's size until width and height are
    // covered (the last ones may overhang); one copy when width or height is 0 or less.
    void drawTiled(DrawSurface&, int x, int y, int width, int height) const;

    // Adds delta degrees to every pixel's hue; alpha stays. False (nothing changed) while a
    // surface is acquired.
    bool rotateHue(double delta);
    // Multiplies every pixel's lightness by percent / 100 (at most 1); alpha stays. False
    // while a surface is acquired.
    bool scaleLightness(int percent);

    // The 1x pixels (premultiplied ARGB32); read under the lock.
    const QImage& pixels() const;
    // The 2x pixels, a null image when there are none.
    const QImage& doublePixels() const;

private:
    struct Data;

    void drawLocked(DrawSurface&, int x, int y) const;
    void reportCopyFailure() const;

    mutable Lock m_lock;
    std::unique_ptr<Data> m_data;
};
