#pragma once

#include <cstdint>

// Where the picture at an address stands. The document keeps this; the picture itself is
// decoded and kept by the run's ImageSink.
enum class PictureState : uint8_t {
    None, // no address: the slot shows a text or nothing
    Loading, // queued for download or downloading
    Loaded, // decoded and kept by the image sink (without a sink: its bytes came)
    Failed, // neither in the download cache nor on its way, or the bytes were no picture
};
