#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The MD5 message digest of RFC 1321. Misuse (updating or finalizing twice, asking for the
// digest too early) changes nothing and writes one line to the standard error stream.
class Md5Digest
{
public:
    Md5Digest();

    void update(const void* bytes, size_t length);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    void finalize();
    // 32 lowercase hexadecimal digits; the empty text before finalize.
    std::string hexDigest() const;

    bool isFinalized() const { return m_finalized; }

private:
    void transform(const uint8_t block[64]);

    uint32_t m_state[4];
    uint64_t m_bitCount { 0 };
    uint8_t m_block[64] {};
    uint8_t m_digest[16] {};
    bool m_finalized { false };
};

// The hexadecimal MD5 digest of the bytes.
std::string md5Hex(std::string_view bytes);
