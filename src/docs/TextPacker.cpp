#include "docs/TextPacker.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// A 4 KB window (dictionarySize) and a small hash table: the texts are a few hundred bytes to a few
// kilobytes, and each thread's streams stay at some tens of kilobytes.
constexpr int windowBits = 12;
constexpr int memoryLevel = 5;
// The packed form: the text's size (7 bits a byte, low bits first, the high bit marking that
// more follow), then raw deflate data. A packed text is never shorter than the smallest size
// packed, so a first byte of zero cannot start it: that marks the address form, whose zero is
// followed by the sizes of the start and end it shares with the reference (written the same
// way), then the bytes between them.
constexpr size_t maximumHeaderSize = 5;
constexpr char addressMark = 0;
static_assert(TextPacker::minimumSizeWithDictionary > 0 && TextPacker::minimumSize > 0);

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

// What an address is compared with: the dictionary's first line.
std::string_view referenceOf(std::string_view dictionary)
{
    return dictionary.substr(0, dictionary.find('\n'));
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

// The address form after its mark.
bool unpackAddress(std::string_view packed, std::string& text, std::string_view dictionary)
{
    const std::string_view reference = referenceOf(dictionary);
    uint32_t start = 0;
    uint32_t end = 0;
    const size_t startSize = readSize(packed, start);
    const size_t endSize = startSize ? readSize(packed.substr(startSize), end) : 0;
    if (!endSize || size_t(start) + end > reference.size())
        return false;
    const std::string_view between = packed.substr(startSize + endSize);
    text.reserve(start + between.size() + end);
    text.append(reference.substr(0, start));
    text.append(between);
    text.append(reference.substr(reference.size() - end));
    return true;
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

bool TextPacker::packAddress(std::string_view text, std::string& packed, std::string_view dictionary)
{
    const std::string_view reference = referenceOf(dictionary);
    if (text.size() < minimumSizeWithDictionary || text.size() > UINT32_MAX || reference.empty())
        return false;
    const size_t common = std::min(text.size(), reference.size());
    size_t start = 0;
    while (start < common && text[start] == reference[start])
        ++start;
    size_t end = 0;
    while (end < common - start && text[text.size() - 1 - end] == reference[reference.size() - 1 - end])
        ++end;
    const size_t between = text.size() - start - end;
    char header[1 + 2 * maximumHeaderSize];
    header[0] = addressMark;
    size_t headerSize = 1;
    headerSize += writeSize(static_cast<uint32_t>(start), header + headerSize);
    headerSize += writeSize(static_cast<uint32_t>(end), header + headerSize);
    if (headerSize + between > text.size() - text.size() / 8)
        return false;
    packed.assign(header, headerSize);
    packed.append(text.substr(start, between));
    return true;
}

bool TextPacker::unpack(std::string_view packed, std::string& text, std::string_view dictionary)
{
    text.clear();
    if (!packed.empty() && packed.front() == addressMark)
        return unpackAddress(packed.substr(1), text, dictionary);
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
