#include "docs/TextPacker.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace {

// A 4 KB window (dictionarySize) and a small hash table: the texts are a few hundred bytes to a few
// kilobytes, and each thread's streams stay at some tens of kilobytes.
constexpr int windowBits = 12;
constexpr int memoryLevel = 5;
// The packed form: the text's size (7 bits a byte, low bits first, the high bit marking that
// more follow), then raw deflate data.
constexpr size_t maximumHeaderSize = 5;

class Deflater
{
public:
    Deflater()
    {
        m_ready
            = deflateInit2(&m_stream, Z_BEST_SPEED, Z_DEFLATED, -windowBits, memoryLevel, Z_DEFAULT_STRATEGY)
            == Z_OK;
    }
    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    z_stream* stream() { return m_ready && deflateReset(&m_stream) == Z_OK ? &m_stream : nullptr; }

private:
    z_stream m_stream {};
    bool m_ready { false };
};

class Inflater
{
public:
    Inflater() { m_ready = inflateInit2(&m_stream, -windowBits) == Z_OK; }
    ~Inflater()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream* stream() { return m_ready && inflateReset(&m_stream) == Z_OK ? &m_stream : nullptr; }

private:
    z_stream m_stream {};
    bool m_ready { false };
};

}

namespace {

std::string_view lastOf(std::string_view dictionary)
{
    return dictionary.size() > TextPacker::dictionarySize
        ? dictionary.substr(dictionary.size() - TextPacker::dictionarySize)
        : dictionary;
}

}

namespace {

size_t writeSize(uint32_t size, char* out)
{
    size_t length = 0;
    do {
        const auto low = static_cast<unsigned char>(size & 0x7f);
        size >>= 7;
        out[length++] = static_cast<char>(size ? low | 0x80 : low);
    } while (size);
    return length;
}

// The header's length, or 0 when the bytes hold no whole size.
size_t readSize(std::string_view packed, uint32_t& size)
{
    size = 0;
    for (size_t i = 0; i < packed.size() && i < maximumHeaderSize; ++i) {
        const auto byte = static_cast<unsigned char>(packed[i]);
        size |= uint32_t(byte & 0x7f) << (7 * i);
        if (!(byte & 0x80))
            return i + 1;
    }
    return 0;
}

}

bool TextPacker::pack(std::string_view text, std::string& packed, std::string_view dictionary)
{
    const size_t minimum = dictionary.empty() ? minimumSize : minimumSizeWithDictionary;
    if (text.size() < minimum || text.size() > UINT32_MAX)
        return false;
    thread_local Deflater deflater;
    z_stream* stream = deflater.stream();
    if (!stream)
        return false;
    dictionary = lastOf(dictionary);
    if (!dictionary.empty()
        && deflateSetDictionary(stream, reinterpret_cast<const Bytef*>(dictionary.data()),
               static_cast<uInt>(dictionary.size()))
            != Z_OK)
        return false;
    const size_t limit = text.size() - text.size() / 8;
    packed.resize(limit + maximumHeaderSize);
    const size_t headerSize = writeSize(static_cast<uint32_t>(text.size()), packed.data());
    if (headerSize >= limit)
        return false;
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream->avail_in = static_cast<uInt>(text.size());
    stream->next_out = reinterpret_cast<Bytef*>(packed.data() + headerSize);
    stream->avail_out = static_cast<uInt>(limit - headerSize);
    // Output that does not fit the limit is no saving: the stream stops short of its end.
    if (deflate(stream, Z_FINISH) != Z_STREAM_END)
        return false;
    packed.resize(headerSize + stream->total_out);
    return true;
}

bool TextPacker::unpack(std::string_view packed, std::string& text, std::string_view dictionary)
{
    text.clear();
    uint32_t size = 0;
    const size_t headerSize = readSize(packed, size);
    if (!headerSize)
        return false;
    thread_local Inflater inflater;
    z_stream* stream = inflater.stream();
    if (!stream)
        return false;
    dictionary = lastOf(dictionary);
    if (!dictionary.empty()
        && inflateSetDictionary(stream, reinterpret_cast<const Bytef*>(dictionary.data()),
               static_cast<uInt>(dictionary.size()))
            != Z_OK)
        return false;
    text.resize(size);
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + headerSize));
    stream->avail_in = static_cast<uInt>(packed.size() - headerSize);
    stream->next_out = reinterpret_cast<Bytef*>(text.data());
    stream->avail_out = size;
    if (inflate(stream, Z_FINISH) != Z_STREAM_END || stream->total_out != size || stream->avail_in != 0) {
        text.clear();
        return false;
    }
    return true;
}
