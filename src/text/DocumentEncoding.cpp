#include "text/DocumentEncoding.h"

#include "text/TextHelpers.h"
#include "text/Utf8Converter.h"

namespace {

// The declaration must open the document; blanks before it are forgiven. Only its first
// bytes are looked at.
constexpr size_t declarationReach = 512;

bool startsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

// A UTF-16 or UTF-32 document without a byte-order mark still starts with an ASCII
// character ("<" or a blank), whose zero bytes give the encoding away.
std::string_view wideEncodingByZeros(std::string_view b)
{
    if (b.size() < 4)
        return {};
    const bool zero[4] = { b[0] == 0, b[1] == 0, b[2] == 0, b[3] == 0 };
    if (!zero[0] && zero[1] && zero[2] && zero[3])
        return "UTF-32LE";
    if (zero[0] && zero[1] && zero[2] && !zero[3])
        return "UTF-32BE";
    if (!zero[0] && zero[1] && !zero[2] && zero[3])
        return "UTF-16LE";
    if (zero[0] && !zero[1] && zero[2] && !zero[3])
        return "UTF-16BE";
    return {};
}

// The value of encoding="..." in the XML declaration at the start of text, if there is one.
std::string_view declaredLabel(std::string_view text)
{
    text = text.substr(0, declarationReach);
    size_t at = 0;
    while (at < text.size() && isBlankByte(text[at]))
        ++at;
    if (!startsWith(text.substr(at), "<?xml"))
        return {};
    const size_t end = text.find("?>", at);
    const std::string_view declaration
        = text.substr(at, end == std::string_view::npos ? text.size() - at : end - at);
    size_t name = declaration.find("encoding");
    while (name != std::string_view::npos) {
        size_t cursor = name + 8;
        while (cursor < declaration.size() && isBlankByte(declaration[cursor]))
            ++cursor;
        if (cursor < declaration.size() && declaration[cursor] == '=') {
            ++cursor;
            while (cursor < declaration.size() && isBlankByte(declaration[cursor]))
                ++cursor;
            if (cursor >= declaration.size())
                return {};
            const char quote = declaration[cursor];
            if (quote != '"' && quote != '\'')
                return {};
            const size_t close = declaration.find(quote, cursor + 1);
            if (close == std::string_view::npos)
                return {};
            return declaration.substr(cursor + 1, close - cursor - 1);
        }
        name = declaration.find("encoding", name + 8);
    }
    return {};
}

// A label names a usable encoding when it is an encoding name iconv knows.
std::string usableEncoding(std::string_view label)
{
    std::string name = encodingForLabel(label);
    if (name.empty() || !Utf8Converter::knows(name))
        return {};
    return name;
}

bool isWide(std::string_view name)
{
    return name.starts_with("UTF-16") || name.starts_with("UTF-32") || name.starts_with("UCS-");
}

}

std::string encodingForLabel(std::string_view label)
{
    while (!label.empty() && isBlankByte(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && isBlankByte(label.back()))
        label.remove_suffix(1);
    if (label.size() >= 2 && (label.front() == '"' || label.front() == '\'') && label.back() == label.front())
        label = label.substr(1, label.size() - 2);
    // Only plain names reach iconv: no option suffixes ("//IGNORE"), no paths, nothing long.
    if (label.empty() || label.size() > 40)
        return {};
    std::string name;
    for (char byte : label) {
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == ':';
        if (!plain)
            return {};
        name += byte >= 'a' && byte <= 'z' ? char(byte - 'a' + 'A') : byte;
    }
    // Pages labelled Latin-1 or ASCII are windows-1252 in practice (their quotes and euro
    // signs lie in 0x80 to 0x9F), and browsers read them so.
    static constexpr std::string_view windows1252Labels[]
        = { "ISO-8859-1", "ISO8859-1", "ISO_8859-1", "LATIN1", "L1", "US-ASCII", "ASCII", "ANSI_X3.4-1968",
              "CP819", "IBM819", "ISO-IR-100", "CSISOLATIN1", "CP1252", "WINDOWS-1252", "X-CP1252" };
    for (std::string_view alias : windows1252Labels) {
        if (name == alias)
            return "WINDOWS-1252";
    }
    if (name == "UTF8")
        return "UTF-8";
    return name;
}

DocumentEncoding documentEncoding(std::string_view bytes, std::string_view serverCharset)
{
    using Source = DocumentEncoding::Source;
    // Pass 1: the byte-order mark, longest first (UTF-32LE's starts like UTF-16LE's).
    static const struct
    {
        std::string_view mark;
        std::string_view name;
    } marks[] = {
        { std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32LE" },
        { std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32BE" },
        { "\xEF\xBB\xBF", "UTF-8" },
        { "\xFF\xFE", "UTF-16LE" },
        { "\xFE\xFF", "UTF-16BE" },
    };
    for (const auto& mark : marks) {
        if (startsWith(bytes, mark.mark))
            return { std::string(mark.name), mark.mark.size(), Source::ByteOrder };
    }
    const std::string_view wide = wideEncodingByZeros(bytes);
    if (!wide.empty())
        return { std::string(wide), 0, Source::ByteOrder };

    // Pass 2: the XML declaration. Neither it nor the server can name a wide encoding
    // truthfully now: the first bytes have shown the document is not in one.
    std::string declared = usableEncoding(declaredLabel(bytes));
    if (!declared.empty() && !isWide(declared))
        return { std::move(declared), 0, Source::Declaration };

    // Pass 3: what the server said.
    std::string served = usableEncoding(serverCharset);
    if (!served.empty() && !isWide(served))
        return { std::move(served), 0, Source::Server };
    return {};
}
