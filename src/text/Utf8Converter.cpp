/*
 * Converts text from a named encoding to UTF-8 through an iconv handle, and validates or repairs
 * text that is already UTF-8. The constructor opens the handle. For an encoding whose unit is one
 * byte, it also probes all 256 byte values once and builds a lookup table. convert uses that table
 * when it exists; otherwise it drives iconv and inserts U+FFFD for each unit it cannot decode.
 * toUtf8 chooses between converting, passing valid UTF-8 through unchanged and repairing broken
 * UTF-8. isValidUtf8 and appendRepairedUtf8 share sequenceAt, which checks the well-formedness
 * ranges byte by byte.
 */
#include "text/Utf8Converter.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD"; // U+FFFD

// iconv_open answers (iconv_t)-1 when it cannot open a conversion.
const iconv_t failedOpen = reinterpret_cast<iconv_t>(-1);

// Bytes of one undecodable unit: a misread byte must not shift a UTF-16 text out of step.
size_t unitOf(std::string_view encoding)
{
    // Names are matched by prefix, so "UTF-16LE" and "UTF-16BE" also count two bytes per unit.
    if (encoding.starts_with("UTF-16") || encoding.starts_with("UCS-2"))
        return 2;
    if (encoding.starts_with("UTF-32") || encoding.starts_with("UCS-4"))
        return 4;
    return 1;
}

// The length of the well-formed sequence at bytes[at], or 0; maximal: how many bytes from
// there belong to the longest prefix of a well-formed sequence (at least 1).
size_t sequenceAt(std::string_view bytes, size_t at, size_t& maximal)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    // maximal starts at 1, so a bad lead byte is replaced on its own.
    maximal = 1;
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    // low and high bound only the second byte; every later byte must lie in 0x80..0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        // A lead of 0x80..0xC1 (a continuation byte or the lead of an overlong two-byte form) or
        // of 0xF5..0xFF starts no sequence.
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (at + i >= bytes.size())
            return 0;
        const unsigned char next = byte(at + i);
        if (i == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF))
            return 0;
        // Example: "\xE2\x82" at the end of the text passes its second byte, so maximal becomes 2
        // before the missing third byte answers 0. The repair then replaces both bytes with one
        // U+FFFD.
        maximal = i + 1;
    }
    return length;
}

}

void Utf8Converter::Closer::operator()(void* handle) const
{
    iconv_close(static_cast<iconv_t>(handle));
}

Utf8Converter::Utf8Converter(std::string_view encoding)
    : m_unit(unitOf(encoding))
{
    const std::string name(encoding);
    iconv_t handle = iconv_open("UTF-8", name.c_str());
    if (handle != failedOpen) {
        m_handle.reset(handle);
        if (m_unit == 1)
            makeByteTable();
    }
}

// An encoding is taken for a single-byte one when every byte on its own converts to one
// character or is not a character at all; a lead byte of a longer sequence ends the test.
void Utf8Converter::makeByteTable()
{
    iconv_t handle = static_cast<iconv_t>(m_handle.get());
    auto table = std::make_unique<ByteTable>();
    for (int value = 0; value < 256; ++value) {
        // The shift state is reset before each probe, so the result for one byte cannot depend on
        // the byte probed before it.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        char byte = char(value);
        char* in = &byte;
        size_t inLeft = 1;
        char* out = table->bytes[value];
        size_t outLeft = sizeof table->bytes[value];
        if (iconv(handle, &in, &inLeft, &out, &outLeft) == size_t(-1)) {
            // Any failure other than an invalid byte, such as EINVAL for the lead of a longer
            // sequence, leaves m_table null, and convert then goes through iconv.
            if (errno != EILSEQ)
                return;
            // A byte that the encoding does not define is stored as U+FFFD, which is three bytes.
            std::memcpy(table->bytes[value], replacement.data(), replacement.size());
            table->length[value] = static_cast<unsigned char>(replacement.size());
            table->longest = std::max(table->longest, replacement.size());
            continue;
        }
        const size_t length = sizeof table->bytes[value] - outLeft;
        // A byte that iconv held back or that produced no output also ends the test without a
        // table.
        if (inLeft != 0 || length == 0)
            return;
        table->length[value] = static_cast<unsigned char>(length);
        table->longest = std::max(table->longest, length);
    }
    // Leaves the handle in its initial shift state.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    m_table = std::move(table);
}

Utf8Converter::~Utf8Converter() = default;

bool Utf8Converter::isValid() const
{
    return m_handle != nullptr;
}

void Utf8Converter::convert(std::string_view bytes, std::string& out)
{
    if (!m_handle)
        return;
    if (m_table) {
        const ByteTable& table = *m_table;
        size_t used = out.size();
        // Every entry is copied whole (four bytes) and the text moves on by its length.
        out.resize(used + bytes.size() * table.longest + 4);
        char* target = out.data() + used;
        for (char byte : bytes) {
            const auto value = static_cast<unsigned char>(byte);
            const unsigned char length = table.length[value];
            // Copying all four bytes whatever the length keeps the loop free of a branch. The four
            // spare bytes added to the size let the last copy fit, and the final resize drops
            // whatever lies past the last entry's length. Example: 10 input bytes with longest 3
            // add 34 bytes of room.
            std::memcpy(target, table.bytes[value], 4);
            target += length;
        }
        out.resize(size_t(target - out.data()));
        return;
    }
    iconv_t handle = static_cast<iconv_t>(m_handle.get());
    // Resets the shift state, so the state left by a previous call does not carry into this text.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    size_t used = out.size();
    // Most texts grow by at most a half; a full buffer grows again below.
    out.resize(used + inLeft + inLeft / 2 + 16);
    while (inLeft > 0) {
        char* target = out.data() + used;
        size_t outLeft = out.size() - used;
        const size_t result = iconv(handle, &in, &inLeft, &target, &outLeft);
        // used is taken from target whatever iconv answered, so output written before a failure is
        // kept.
        used = size_t(target - out.data());
        if (result != size_t(-1))
            break;
        if (errno == E2BIG) {
            // E2BIG means the output space ran out; the loop resumes where iconv stopped, with
            // double the space.
            out.resize(out.size() * 2);
            continue;
        }
        // Makes sure the replacement fits before it is copied in.
        if (out.size() - used < replacement.size() + 16)
            out.resize(out.size() * 2);
        std::memcpy(out.data() + used, replacement.data(), replacement.size());
        used += replacement.size();
        if (errno != EILSEQ) // EINVAL: the text ends inside a sequence
            break;
        // Skips one unit, or the bytes left when fewer remain: two bytes for UTF-16, for example.
        // This keeps the rest of the text aligned on its units.
        const size_t skip = inLeft < m_unit ? inLeft : m_unit;
        in += skip;
        inLeft -= skip;
        // Resets the state after the skip, so decoding restarts cleanly at the next unit.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
    // Cuts off the unused spare space.
    out.resize(used);
}

bool Utf8Converter::knows(std::string_view encoding)
{
    // Opens and closes a converter only to test the name.
    return Utf8Converter(encoding).isValid();
}

std::string_view Utf8Converter::toUtf8(
    std::string_view bytes, std::string_view encoding, std::string& storage)
{
    storage.clear();
    // UTF-8 itself never goes through iconv; it is checked and, if needed, repaired below.
    if (encoding != "UTF-8") {
        Utf8Converter converter(encoding);
        if (converter.isValid()) {
            converter.convert(bytes, storage);
            return storage;
        }
    }
    // The answer then views bytes, not storage, so it is usable only as long as bytes is.
    if (isValidUtf8(bytes))
        return bytes;
    appendRepairedUtf8(bytes, storage);
    return storage;
}

bool isValidUtf8(std::string_view bytes)
{
    const size_t size = bytes.size();
    size_t at = 0;
    while (at < size) {
        // Runs of ASCII go eight bytes at a time.
        if (at + 8 <= size) {
            uint64_t word;
            // memcpy reads the eight bytes with no alignment requirement. A word with no high bit
            // set is eight ASCII bytes.
            std::memcpy(&word, bytes.data() + at, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                at += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        size_t maximal = 0;
        const size_t length = sequenceAt(bytes, at, maximal);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

void appendRepairedUtf8(std::string_view bytes, std::string& out)
{
    out.reserve(out.size() + bytes.size());
    size_t at = 0;
    size_t copied = 0;
    while (at < bytes.size()) {
        size_t maximal = 0;
        const size_t length = sequenceAt(bytes, at, maximal);
        if (length != 0) {
            at += length;
            continue;
        }
        // Valid bytes are not copied one by one: the run since the last bad sequence is appended
        // in one piece.
        out.append(bytes.substr(copied, at - copied));
        out.append(replacement);
        // Skips the maximal subpart. So "\xE0\x80" yields two replacements, because 0x80 is below
        // the 0xA0 that this lead allows, while a cut-short "\xE2\x82" yields one.
        at += maximal;
        copied = at;
    }
    // Appends the valid tail after the last replacement, or the whole text when no replacement was
    // needed.
    out.append(bytes.substr(copied));
}
