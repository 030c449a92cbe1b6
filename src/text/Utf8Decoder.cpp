/*
 * Decodes UTF-8 into UTF-16 code units and falls back to one Latin-1 unit per byte wherever
 * sequenceAt finds no valid sequence. leadingCharactersLength steps through a text by the same
 * rules, so its character counts match the decoder's. sequenceAt checks the lead range and the
 * continuation bytes. After assembling the code point, it rejects overlong forms, surrogates and
 * values above U+10FFFF.
 */
#include "text/Utf8Decoder.h"

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid sequence at text[at] and its code point; 0 when the byte does not
// start one.
int sequenceAt(std::string_view text, size_t at, char32_t& codePoint)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    size_t left = text.size() - at;
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (left < 2 || !isContinuation(byte(at + 1)))
            return 0;
        codePoint = char32_t(lead & 0x1F) << 6 | (byte(at + 1) & 0x3F);
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !isContinuation(byte(at + 1)) || !isContinuation(byte(at + 2)))
            return 0;
        codePoint = char32_t(lead & 0x0F) << 12 | char32_t(byte(at + 1) & 0x3F) << 6 | (byte(at + 2) & 0x3F);
        // Example: E0 80 80 assembles 0, which is below 0x800 and rejected; ED A0 80 assembles
        // 0xD800, a surrogate, and is rejected too.
        if (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !isContinuation(byte(at + 1)) || !isContinuation(byte(at + 2))
            || !isContinuation(byte(at + 3)))
            return 0;
        codePoint = char32_t(lead & 0x07) << 18 | char32_t(byte(at + 1) & 0x3F) << 12
            | char32_t(byte(at + 2) & 0x3F) << 6 | (byte(at + 3) & 0x3F);
        if (codePoint < 0x10000 || codePoint > 0x10FFFF)
            return 0;
        return 4;
    }
    return 0;
}

} // namespace

size_t decodeUtf8OrLatin1(std::string_view text, char16_t* out)
{
    size_t written = 0;
    size_t at = 0;
    while (at < text.size()) {
        auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            out[written++] = lead;
            ++at;
            continue;
        }
        char32_t codePoint = 0;
        int length = sequenceAt(text, at, codePoint);
        if (length == 0) {
            // The byte value is itself the Latin-1 character: a lone 0xE9 becomes U+00E9.
            out[written++] = lead;
            ++at;
        } else if (codePoint >= 0x10000) {
            // Example: U+1F600 becomes 0xF600 here, then the pair 0xD83D, 0xDE00.
            codePoint -= 0x10000;
            out[written++] = char16_t(0xD800 + (codePoint >> 10));
            out[written++] = char16_t(0xDC00 + (codePoint & 0x3FF));
            at += length;
        } else {
            out[written++] = char16_t(codePoint);
            at += length;
        }
    }
    return written;
}

std::u16string decodeUtf8OrLatin1(std::string_view text)
{
    // Sized to one unit per byte, which is the most the decoder writes, since a 4-byte sequence
    // makes only two units.
    std::u16string decoded(text.size(), u'\0');
    decoded.resize(decodeUtf8OrLatin1(text, decoded.data()));
    return decoded;
}

size_t leadingCharactersLength(std::string_view text, size_t count)
{
    size_t at = 0;
    for (; count > 0 && at < text.size(); --count) {
        char32_t codePoint = 0;
        int length = static_cast<unsigned char>(text[at]) < 0x80 ? 1 : sequenceAt(text, at, codePoint);
        // A byte that starts no sequence counts as one character, as in the decoder. Example:
        // "\xC3\xA9a" with count 2 answers 3.
        at += length > 0 ? size_t(length) : 1;
    }
    return at;
}
