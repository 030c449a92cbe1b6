#pragma once

#include "net/ImagePurpose.h"

#include <cstdint>
#include <string_view>

// Names one picture of its owner. The owner's address serves as a name only; it is never
// followed.
struct ImageKey
{
    const void* owner { nullptr };
    uint16_t slot { 0 };

    bool operator==(const ImageKey&) const = default;
};

// Where the bytes of downloaded pictures go. The drawing layer implements it: it decodes the
// bytes and keeps the pictures for the painter, so the engine folders hold addresses and
// states but no pixels. Called on any thread; a download hands its bytes over on the download
// thread, which keeps decoding off the user-interface thread.
//
// The owner counts a version up with every new value of a key. A keep or drop of a version
// older than the newest one seen for the key changes nothing, so an answer that arrives late
// never overwrites a newer value, whichever thread runs first.
class ImageSink
{
public:
    virtual ~ImageSink() = default;
    // Decodes the bytes, scaled down to fit the purpose's box (keeping proportions), and keeps
    // the picture under the key unless a newer version was seen. Answers whether the bytes
    // decoded.
    virtual bool keep(const ImageKey&, uint32_t version, std::string_view bytes, ImagePurpose) = 0;
    // The key has no picture from this version on.
    virtual void drop(const ImageKey&, uint32_t version) = 0;
    // Forgets every picture of the owner. Called when the owner goes, after its downloads have
    // ended, so nothing keeps a picture for it afterwards.
    virtual void forget(const void* owner) = 0;
};
