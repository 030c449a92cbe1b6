#pragma once

#include <cstdint>
#include <optional>

class ImageDownloadJob;
class QImage;

// Told by an ImageDownloadJob, on the download thread, how its download ended. The job
// deletes itself afterwards: keep neither the job nor a reference into it, and post any
// work for the user-interface thread instead of waiting for it.
class ImageDownloadListener
{
public:
    virtual ~ImageDownloadListener() = default;
    // image is none when nothing came back or the bytes did not decode.
    virtual void onImageDownloaded(ImageDownloadJob&, uint16_t slot, const std::optional<QImage>& image) = 0;
};
