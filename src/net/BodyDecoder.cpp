/*
 * Decodes a compressed body with zlib as it arrives. forContentEncoding picks a decoder from the
 * header value. decode holds back a lone first byte until a second arrives, then start sets
 * inflate up for gzip, zlib-wrapped or raw deflate. Each call inflates its input in 16 KiB chunks
 * and hands them to the sink. Input after the stream's end is ignored, and the zlib state is
 * released on destruction only if initialisation succeeded.
 */
#include "net/BodyDecoder.h"

#include <zlib.h>

#include "text/TextHelpers.h"

namespace {

constexpr size_t outputChunk = 16 * 1024;

// Whether two bytes open a zlib stream (RFC 1950): deflate method and a header checksum.
bool opensZlibStream(unsigned char first, unsigned char second)
{
    // For the bytes 0x78 0x9c: the low nibble 8 means deflate, the window field 7 is within 7, and
    // 0x789c is 30876, which is 31 × 996.
    return (first & 0x0f) == 8 && (first >> 4) <= 7 && ((first << 8) | second) % 31 == 0;
}

}

// The stream is value-initialised, so its allocator fields are null and inflateInit2 falls back to
// zlib's defaults.
BodyDecoder::BodyDecoder(Encoding encoding)
    : m_encoding(encoding)
    , m_stream(std::make_unique<z_stream_s>())
{ }

BodyDecoder::~BodyDecoder()
{
    if (m_started)
        inflateEnd(m_stream.get());
}

std::unique_ptr<BodyDecoder> BodyDecoder::forContentEncoding(std::string_view value)
{
    std::unique_ptr<BodyDecoder> decoder;
    size_t position = 0;
    // Using <= lets a trailing empty token be read, and an empty value gives one empty token and
    // null. For example, "GZIP , identity" gives a gzip decoder, while "gzip, br" and "gzip, gzip"
    // give null.
    while (position <= value.size()) {
        size_t comma = value.find(',', position);
        if (comma == std::string_view::npos)
            comma = value.size();
        std::string_view token = value.substr(position, comma - position);
        while (!token.empty() && (token.front() == ' ' || token.front() == '\t'))
            token.remove_prefix(1);
        while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\r'))
            token.remove_suffix(1);
        const std::string name = lowerCased(token);
        position = comma + 1;
        if (name.empty() || name == "identity")
            continue;
        // A second encoding, or one unknown here: the body is passed on as it came.
        if (decoder)
            return nullptr;
        if (name == "gzip" || name == "x-gzip")
            decoder = std::make_unique<BodyDecoder>(Encoding::Gzip);
        else if (name == "deflate")
            decoder = std::make_unique<BodyDecoder>(Encoding::Deflate);
        else
            return nullptr;
    }
    return decoder;
}

bool BodyDecoder::start(std::string_view firstBytes)
{
    // 16 + MAX_WBITS asks zlib for the gzip wrapper; deflate gets MAX_WBITS with a zlib header and
    // -MAX_WBITS for raw data. decode always passes at least two bytes here.
    int windowBits = 16 + MAX_WBITS;
    if (m_encoding == Encoding::Deflate)
        windowBits = opensZlibStream(firstBytes[0], firstBytes[1]) ? MAX_WBITS : -MAX_WBITS;
    if (inflateInit2(m_stream.get(), windowBits) != Z_OK)
        return false;
    m_started = true;
    return true;
}

BodyDecoder::Outcome BodyDecoder::decode(std::string_view input, const Sink& sink)
{
    // Declared at function scope so that input can keep viewing it through the whole inflate loop
    // below.
    std::string joined;
    if (!m_started) {
        if (m_hasPending) {
            joined.assign(1, m_pending);
            joined.append(input);
            input = joined;
            m_hasPending = false;
        }
        if (input.empty())
            return Outcome::More;
        if (input.size() < 2) {
            m_pending = input[0];
            m_hasPending = true;
            return Outcome::More;
        }
        if (!start(input))
            return Outcome::Damaged;
    }
    // Bytes after the end of the stream (padding some servers add) are ignored.
    if (m_ended)
        return Outcome::More;
    z_stream_s& stream = *m_stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = uInt(input.size());
    char output[outputChunk];
    // Repeats while input is left or the last chunk came out full, since zlib may still hold
    // output; Z_BUF_ERROR only means no progress is possible without more input.
    do {
        stream.next_out = reinterpret_cast<Bytef*>(output);
        stream.avail_out = uInt(sizeof output);
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            return Outcome::Damaged;
        const size_t produced = sizeof output - stream.avail_out;
        if (produced > 0 && !sink(std::string_view(output, produced)))
            return Outcome::Stopped;
        if (status == Z_STREAM_END) {
            m_ended = true;
            return Outcome::More;
        }
        if (status == Z_BUF_ERROR)
            break;
    } while (stream.avail_in > 0 || stream.avail_out == 0);
    return Outcome::More;
}
