#include "runner/JsonText.h"

#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence starting at i, or 0.
size_t utf8SequenceLength(std::string_view bytes, size_t i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t minimum = 0;
    uint32_t code = 0;
    // Leads C2 to DF, E0 to EF and F0 to F4 start two-, three- and four-byte sequences; C0, C1, F5
    // and up and the continuation bytes 80 to BF cannot lead and answer 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text answers 0, so its lead byte is escaped alone.
    if (i + length > bytes.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        // For C3 A9 the code is (0x03 << 6) | 0x29 = 0xE9, which is at least the two-byte minimum
        // 0x80, so the length 2 stands.
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

void appendEscape(std::string& out, unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", value);
    out += text;
}

}

std::string JsonText::quoted(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    for (size_t i = 0; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F)
                    appendEscape(out, c);
                else
                    out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        if (size_t length = utf8SequenceLength(bytes, i)) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            // Only the one byte is consumed, so each continuation byte of a broken sequence is
            // escaped on its own as well.
            appendEscape(out, c);
            ++i;
        }
    }
    out += '"';
    return out;
}

JsonText::JsonText()
    : m_text("{")
{ }

void JsonText::key(std::string_view name)
{
    // A comma goes before every key but the first.
    if (!m_first)
        m_text += ',';
    m_first = false;
    m_text += quoted(name);
    m_text += ':';
}

JsonText& JsonText::add(std::string_view name, std::string_view text)
{
    key(name);
    m_text += quoted(text);
    return *this;
}

JsonText& JsonText::addNull(std::string_view name)
{
    key(name);
    m_text += "null";
    return *this;
}

JsonText& JsonText::add(std::string_view name, bool value)
{
    key(name);
    m_text += value ? "true" : "false";
    return *this;
}

JsonText& JsonText::add(std::string_view name, int64_t value)
{
    key(name);
    m_text += std::to_string(value);
    return *this;
}

JsonText& JsonText::addFixed(std::string_view name, double value, int decimals)
{
    key(name);
    char text[64];
    // Rounded as printf rounds: 1.23456 with 3 decimals gives 1.235.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    m_text += text;
    return *this;
}

JsonText& JsonText::addRaw(std::string_view name, std::string_view json)
{
    key(name);
    // Inserted as given, with no check that it is JSON.
    m_text += json;
    return *this;
}

const std::string& JsonText::finish()
{
    // A second call returns the same text without another brace.
    if (!m_finished) {
        m_text += '}';
        m_finished = true;
    }
    return m_text;
}
