#pragma once

class Image;

// Told when an image cannot be copied to a surface (the surface can no longer draw); the
// drawing goes on without it.
class ImageErrorListener
{
public:
    virtual ~ImageErrorListener() = default;
    virtual void onImageCopyFailed(const Image&) = 0;
};
