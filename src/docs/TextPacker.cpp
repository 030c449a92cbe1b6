#include "docs/TextPacker.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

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

// The blocks of one thread's compression streams, kept for the next stream of the same sizes:
// a stream copied for every text would otherwise cost five allocations and five frees.
class BlockPool
{
public:
    BlockPool() = default;
    ~BlockPool()
    {
        for (const Block& block : m_blocks)
            std::free(block.bytes);
    }
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    static voidpf allocate(voidpf pool, uInt items, uInt size)
    {
        return static_cast<BlockPool*>(pool)->take(size_t(items) * size);
    }
    static void release(voidpf pool, voidpf bytes) { static_cast<BlockPool*>(pool)->give(bytes); }

private:
    struct Block
    {
        void* bytes { nullptr };
        size_t size { 0 };
        bool used { false };
    };

    void* take(size_t size)
    {
        Block* empty = nullptr;
        for (Block& block : m_blocks) {
            if (!block.used && block.bytes && block.size == size) {
                block.used = true;
                return block.bytes;
            }
            if (!block.bytes && !empty)
                empty = &block;
        }
        void* bytes = std::malloc(size);
        if (bytes && empty)
            *empty = Block { bytes, size, true };
        return bytes;
    }
    void give(void* bytes)
    {
        for (Block& block : m_blocks) {
            if (block.bytes == bytes) {
                block.used = false;
                return;
            }
        }
        std::free(bytes);
    }

    // Two streams of five blocks each.
    std::array<Block, 10> m_blocks {};
};

// A stream primed with the last dictionary it was given, copied for each text: priming costs
// about as much as packing a description, and the texts of one refresh mostly share their
// dictionary (that of their Tesk). The copy is made by zlib (deflateCopy), and its blocks come
// from the pool.
class Deflater
{
public:
    Deflater()
    {
        m_primed.zalloc = &BlockPool::allocate;
        m_primed.zfree = &BlockPool::release;
        m_primed.opaque = &m_pool;
        m_ready
            = deflateInit2(&m_primed, Z_BEST_SPEED, Z_DEFLATED, -windowBits, memoryLevel, Z_DEFAULT_STRATEGY)
            == Z_OK;
    }
    ~Deflater()
    {
        finish();
        if (m_ready)
            deflateEnd(&m_primed);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // A fresh stream that starts from the dictionary; null when memory runs out.
    z_stream* stream(std::string_view dictionary)
    {
        finish();
        if (!m_ready || !prime(dictionary) || deflateCopy(&m_stream, &m_primed) != Z_OK)
            return nullptr;
        m_copied = true;
        return &m_stream;
    }

private:
    bool prime(std::string_view dictionary)
    {
        if (m_primedWith && *m_primedWith == dictionary)
            return true;
        m_primedWith.reset();
        if (deflateReset(&m_primed) != Z_OK)
            return false;
        if (!dictionary.empty()
            && deflateSetDictionary(&m_primed, reinterpret_cast<const Bytef*>(dictionary.data()),
                   static_cast<uInt>(dictionary.size()))
                != Z_OK)
            return false;
        m_primedWith = std::string(dictionary);
        return true;
    }
    void finish()
    {
        if (m_copied)
            deflateEnd(&m_stream);
        m_copied = false;
    }

    BlockPool m_pool;
    z_stream m_primed {};
    z_stream m_stream {};
    std::optional<std::string> m_primedWith;
    bool m_ready { false };
    bool m_copied { false };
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
    const size_t limit = text.size() - text.size() / 8;
    packed.resize(limit + maximumHeaderSize);
    const size_t headerSize = writeSize(static_cast<uint32_t>(text.size()), packed.data());
    if (headerSize >= limit)
        return false;
    thread_local Deflater deflater;
    z_stream* stream = deflater.stream(lastOf(dictionary));
    if (!stream)
        return false;
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream->avail_in = static_cast<uInt>(text.size());
    stream->next_out = reinterpret_cast<Bytef*>(packed.data() + headerSize);
    stream->avail_out = static_cast<uInt>(limit - headerSize);
    // Output that does not fit the limit is no saving: the stream stops short of its end.
    if (deflate(stream, Z_FINISH) != Z_STREAM_END)
        return false;
    packed.resize(limit - stream->avail_out);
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
