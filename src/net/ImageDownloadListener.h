#pragma once

#include <cstdint>
#include <string_view>

class ImageDownloadJob;

// Told by an ImageDownloadJob, on the download thread, how its download ended. The job
// deletes itself afterwards: keep neither the job nor a reference into it, nor the bytes, and
// post any work for the user-interface thread instead of waiting for it.
class ImageDownloadListener
{
public:
    virtual ~ImageDownloadListener() = default;
    // bytes is empty when nothing came back (no answer, or an empty body). An error page comes
    // back as bytes that are no picture.
    virtual void onImageDownloaded(ImageDownloadJob&, uint16_t slot, std::string_view bytes) = 0;
};
