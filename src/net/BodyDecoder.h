#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

struct z_stream_s;

// Undoes the content encoding of a response body as it arrives: gzip (also "x-gzip") and
// deflate (zlib-wrapped, or raw as some servers send it). Decoded bytes go to a sink that
// may refuse more (the body bound), so a small compressed body never inflates past it.
class BodyDecoder
{
public:
    enum class Encoding : uint8_t { Gzip, Deflate };
    // Takes decoded bytes; answers false to stop decoding.
    using Sink = std::function<bool(std::string_view)>;

    explicit BodyDecoder(Encoding);
    ~BodyDecoder();

    BodyDecoder(const BodyDecoder&) = delete;
    BodyDecoder& operator=(const BodyDecoder&) = delete;

    // The decoder for a Content-Encoding header value, or null for a body taken as it is:
    // none, "identity", or an encoding this decoder does not know (the bytes then reach the
    // caller unchanged rather than not at all).
    static std::unique_ptr<BodyDecoder> forContentEncoding(std::string_view value);

    enum class Outcome : uint8_t {
        More, // all input taken; more may follow
        Stopped, // the sink refused more
        Damaged, // the input is not a valid stream of the encoding
    };
    Outcome decode(std::string_view input, const Sink&);

private:
    bool start(std::string_view firstBytes);

    Encoding m_encoding;
    std::unique_ptr<z_stream_s> m_stream;
    bool m_started { false };
    bool m_ended { false };
    // The first byte of a deflate body, kept until the second shows which form it has.
    char m_pending {};
    bool m_hasPending { false };
};
