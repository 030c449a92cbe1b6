/*
 * Computes an MD5 digest incrementally. update buffers input in m_block until it holds 64 bytes
 * and passes every whole block to transform, which folds the block into the four-word m_state.
 * m_bitCount, the running input length, tells update how many bytes are already buffered. finalize
 * pads the input and appends its bit length through update, then stores m_state as digest bytes,
 * so calls go update, then finalize, then hexDigest.
 */
#include "text/Md5Digest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t sines[64] = {
    0xd76aa478,
    0xe8c7b756,
    0x242070db,
    0xc1bdceee,
    0xf57c0faf,
    0x4787c62a,
    0xa8304613,
    0xfd469501,
    0x698098d8,
    0x8b44f7af,
    0xffff5bb1,
    0x895cd7be,
    0x6b901122,
    0xfd987193,
    0xa679438e,
    0x49b40821,
    0xf61e2562,
    0xc040b340,
    0x265e5a51,
    0xe9b6c7aa,
    0xd62f105d,
    0x02441453,
    0xd8a1e681,
    0xe7d3fbc8,
    0x21e1cde6,
    0xc33707d6,
    0xf4d50d87,
    0x455a14ed,
    0xa9e3e905,
    0xfcefa3f8,
    0x676f02d9,
    0x8d2a4c8a,
    0xfffa3942,
    0x8771f681,
    0x6d9d6122,
    0xfde5380c,
    0xa4beea44,
    0x4bdecfa9,
    0xf6bb4b60,
    0xbebfbc70,
    0x289b7ec6,
    0xeaa127fa,
    0xd4ef3085,
    0x04881d05,
    0xd9d4d039,
    0xe6db99e5,
    0x1fa27cf8,
    0xc4ac5665,
    0xf4292244,
    0x432aff97,
    0xab9423a7,
    0xfc93a039,
    0x655b59c3,
    0x8f0ccc92,
    0xffeff47d,
    0x85845dd1,
    0x6fa87e4f,
    0xfe2ce6e0,
    0xa3014314,
    0x4e0811a1,
    0xf7537e82,
    0xbd3af235,
    0x2ad7d2bb,
    0xeb86d391,
};

constexpr int shifts[64] = {
    7,
    12,
    17,
    22,
    7,
    12,
    17,
    22,
    7,
    12,
    17,
    22,
    7,
    12,
    17,
    22,
    5,
    9,
    14,
    20,
    5,
    9,
    14,
    20,
    5,
    9,
    14,
    20,
    5,
    9,
    14,
    20,
    4,
    11,
    16,
    23,
    4,
    11,
    16,
    23,
    4,
    11,
    16,
    23,
    4,
    11,
    16,
    23,
    6,
    10,
    15,
    21,
    6,
    10,
    15,
    21,
    6,
    10,
    15,
    21,
    6,
    10,
    15,
    21,
};

// Every count passed in comes from shifts and lies between 4 and 23, so neither shift here reaches
// 32.
uint32_t rotateLeft(uint32_t value, int count)
{
    return (value << count) | (value >> (32 - count));
}

}

Md5Digest::Md5Digest()
    : m_state { 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476 }
{ }

void Md5Digest::transform(const uint8_t block[64])
{
    uint32_t words[16];
    // Words are read little-endian: the bytes 01 02 03 04 give 0x04030201.
    for (int i = 0; i < 16; ++i) {
        words[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8
            | static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;
    }
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    // Four rounds of 16 steps, each round with its own mixing function and word order; in step 17,
    // for example, g = (5 * 17 + 1) % 16 = 6.
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        uint32_t rotated = b + rotateLeft(a + f + sines[i] + words[g], shifts[i]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void Md5Digest::update(const void* bytes, size_t length)
{
    if (m_finalized) {
        std::fputs("MD5::update:  Can't update a finalized digest!\n", stderr);
        return;
    }
    const auto* input = static_cast<const uint8_t*>(bytes);
    // used is computed before m_bitCount grows, so it counts only bytes already buffered. With 60
    // buffered and 10 new, take is 4, the block completes and is transformed, and the last 6 bytes
    // start the next block.
    size_t used = static_cast<size_t>((m_bitCount / 8) % 64);
    m_bitCount += static_cast<uint64_t>(length) * 8;
    if (used > 0) {
        size_t take = std::min(length, 64 - used);
        std::memcpy(m_block + used, input, take);
        input += take;
        length -= take;
        if (used + take < 64)
            return;
        transform(m_block);
    }
    // Whole blocks are transformed straight from the input, without copying them into m_block.
    for (; length >= 64; input += 64, length -= 64)
        transform(input);
    if (length > 0)
        std::memcpy(m_block, input, length);
}

void Md5Digest::finalize()
{
    if (m_finalized) {
        std::fputs("MD5::finalize:  Already finalized this digest!\n", stderr);
        return;
    }
    // The length bytes are taken before padding, because the padding's own update calls raise
    // m_bitCount.
    uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = static_cast<uint8_t>(m_bitCount >> (8 * i));
    size_t used = static_cast<size_t>((m_bitCount / 8) % 64);
    // Padding leaves the input 8 bytes short of a block boundary: 20 buffered bytes take 36 pad
    // bytes, while 60 take 60, reaching 120, so the 8 length bytes finish a second block.
    size_t padding = used < 56 ? 56 - used : 120 - used;
    static constexpr uint8_t pad[64] = { 0x80 };
    update(pad, padding);
    update(lengthBytes, 8);
    // Each state word is written low byte first.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            m_digest[i * 4 + j] = static_cast<uint8_t>(m_state[i] >> (8 * j));
    }
    std::memset(m_block, 0, sizeof m_block);
    m_finalized = true;
}

std::string Md5Digest::hexDigest() const
{
    if (!m_finalized) {
        std::fputs("MD5::hex_digest:  Can't get digest if you haven't finalized the digest!\n", stderr);
        return {};
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex(32, '0');
    // High nibble first, so the byte 0xAB becomes "ab".
    for (int i = 0; i < 16; ++i) {
        hex[static_cast<size_t>(i * 2)] = digits[m_digest[i] >> 4];
        hex[static_cast<size_t>(i * 2 + 1)] = digits[m_digest[i] & 15];
    }
    return hex;
}

std::string md5Hex(std::string_view bytes)
{
    Md5Digest digest;
    digest.update(bytes);
    digest.finalize();
    return digest.hexDigest();
}
