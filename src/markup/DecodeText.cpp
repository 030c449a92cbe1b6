/*
 * Decodes markup text in place: drops tags, CDATA markers and their "]]>" endings, replaces
 * character references with their UTF-8 bytes and drops references it does not know. Each pass
 * copies plain runs forward and writes each replacement no longer than its source, so the write
 * position never passes the read position. Because decoding "&amp;" or "&lt;" can form a new
 * reference or tag, decodeText repeats passes while one was decoded, up to maxDecodePasses.
 */
#include "markup/DecodeText.h"

#include "text/TextBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// A named reference and its code point; s_entities must stay sorted by name in byte order,
// capitals first, for the binary search in namedCodePoint.
struct NamedEntity
{
    std::string_view name;
    uint32_t codePoint;
};

// The HTML 4 entities and "apos", sorted by name; "nbsp" gives a plain blank.
constexpr NamedEntity s_entities[] = {
    { "AElig", 0xC6 },
    { "Aacute", 0xC1 },
    { "Acirc", 0xC2 },
    { "Agrave", 0xC0 },
    { "Alpha", 0x391 },
    { "Aring", 0xC5 },
    { "Atilde", 0xC3 },
    { "Auml", 0xC4 },
    { "Beta", 0x392 },
    { "Ccedil", 0xC7 },
    { "Chi", 0x3A7 },
    { "Dagger", 0x2021 },
    { "Delta", 0x394 },
    { "ETH", 0xD0 },
    { "Eacute", 0xC9 },
    { "Ecirc", 0xCA },
    { "Egrave", 0xC8 },
    { "Epsilon", 0x395 },
    { "Eta", 0x397 },
    { "Euml", 0xCB },
    { "Gamma", 0x393 },
    { "Iacute", 0xCD },
    { "Icirc", 0xCE },
    { "Igrave", 0xCC },
    { "Iota", 0x399 },
    { "Iuml", 0xCF },
    { "Kappa", 0x39A },
    { "Lambda", 0x39B },
    { "Mu", 0x39C },
    { "Ntilde", 0xD1 },
    { "Nu", 0x39D },
    { "OElig", 0x152 },
    { "Oacute", 0xD3 },
    { "Ocirc", 0xD4 },
    { "Ograve", 0xD2 },
    { "Omega", 0x3A9 },
    { "Omicron", 0x39F },
    { "Oslash", 0xD8 },
    { "Otilde", 0xD5 },
    { "Ouml", 0xD6 },
    { "Phi", 0x3A6 },
    { "Pi", 0x3A0 },
    { "Prime", 0x2033 },
    { "Psi", 0x3A8 },
    { "Rho", 0x3A1 },
    { "Scaron", 0x160 },
    { "Sigma", 0x3A3 },
    { "THORN", 0xDE },
    { "Tau", 0x3A4 },
    { "Theta", 0x398 },
    { "Uacute", 0xDA },
    { "Ucirc", 0xDB },
    { "Ugrave", 0xD9 },
    { "Upsilon", 0x3A5 },
    { "Uuml", 0xDC },
    { "Xi", 0x39E },
    { "Yacute", 0xDD },
    { "Yuml", 0x178 },
    { "Zeta", 0x396 },
    { "aacute", 0xE1 },
    { "acirc", 0xE2 },
    { "acute", 0xB4 },
    { "aelig", 0xE6 },
    { "agrave", 0xE0 },
    { "alefsym", 0x2135 },
    { "alpha", 0x3B1 },
    { "amp", 0x26 },
    { "and", 0x2227 },
    { "ang", 0x2220 },
    { "apos", 0x27 },
    { "aring", 0xE5 },
    { "asymp", 0x2248 },
    { "atilde", 0xE3 },
    { "auml", 0xE4 },
    { "bdquo", 0x201E },
    { "beta", 0x3B2 },
    { "brvbar", 0xA6 },
    { "bull", 0x2022 },
    { "cap", 0x2229 },
    { "ccedil", 0xE7 },
    { "cedil", 0xB8 },
    { "cent", 0xA2 },
    { "chi", 0x3C7 },
    { "circ", 0x2C6 },
    { "clubs", 0x2663 },
    { "cong", 0x2245 },
    { "copy", 0xA9 },
    { "crarr", 0x21B5 },
    { "cup", 0x222A },
    { "curren", 0xA4 },
    { "dArr", 0x21D3 },
    { "dagger", 0x2020 },
    { "darr", 0x2193 },
    { "deg", 0xB0 },
    { "delta", 0x3B4 },
    { "diams", 0x2666 },
    { "divide", 0xF7 },
    { "eacute", 0xE9 },
    { "ecirc", 0xEA },
    { "egrave", 0xE8 },
    { "empty", 0x2205 },
    { "emsp", 0x2003 },
    { "ensp", 0x2002 },
    { "epsilon", 0x3B5 },
    { "equiv", 0x2261 },
    { "eta", 0x3B7 },
    { "eth", 0xF0 },
    { "euml", 0xEB },
    { "euro", 0x20AC },
    { "exist", 0x2203 },
    { "fnof", 0x192 },
    { "forall", 0x2200 },
    { "frac12", 0xBD },
    { "frac14", 0xBC },
    { "frac34", 0xBE },
    { "frasl", 0x2044 },
    { "gamma", 0x3B3 },
    { "ge", 0x2265 },
    { "gt", 0x3E },
    { "hArr", 0x21D4 },
    { "harr", 0x2194 },
    { "hearts", 0x2665 },
    { "hellip", 0x2026 },
    { "iacute", 0xED },
    { "icirc", 0xEE },
    { "iexcl", 0xA1 },
    { "igrave", 0xEC },
    { "image", 0x2111 },
    { "infin", 0x221E },
    { "int", 0x222B },
    { "iota", 0x3B9 },
    { "iquest", 0xBF },
    { "isin", 0x2208 },
    { "iuml", 0xEF },
    { "kappa", 0x3BA },
    { "lArr", 0x21D0 },
    { "lambda", 0x3BB },
    { "lang", 0x2329 },
    { "laquo", 0xAB },
    { "larr", 0x2190 },
    { "lceil", 0x2308 },
    { "ldquo", 0x201C },
    { "le", 0x2264 },
    { "lfloor", 0x230A },
    { "lowast", 0x2217 },
    { "loz", 0x25CA },
    { "lrm", 0x200E },
    { "lsaquo", 0x2039 },
    { "lsquo", 0x2018 },
    { "lt", 0x3C },
    { "macr", 0xAF },
    { "mdash", 0x2014 },
    { "micro", 0xB5 },
    { "middot", 0xB7 },
    { "minus", 0x2212 },
    { "mu", 0x3BC },
    { "nabla", 0x2207 },
    { "nbsp", 0x20 },
    { "ndash", 0x2013 },
    { "ne", 0x2260 },
    { "ni", 0x220B },
    { "not", 0xAC },
    { "notin", 0x2209 },
    { "nsub", 0x2284 },
    { "ntilde", 0xF1 },
    { "nu", 0x3BD },
    { "oacute", 0xF3 },
    { "ocirc", 0xF4 },
    { "oelig", 0x153 },
    { "ograve", 0xF2 },
    { "oline", 0x203E },
    { "omega", 0x3C9 },
    { "omicron", 0x3BF },
    { "oplus", 0x2295 },
    { "or", 0x2228 },
    { "ordf", 0xAA },
    { "ordm", 0xBA },
    { "oslash", 0xF8 },
    { "otilde", 0xF5 },
    { "otimes", 0x2297 },
    { "ouml", 0xF6 },
    { "para", 0xB6 },
    { "part", 0x2202 },
    { "permil", 0x2030 },
    { "perp", 0x22A5 },
    { "phi", 0x3C6 },
    { "pi", 0x3C0 },
    { "piv", 0x3D6 },
    { "plusmn", 0xB1 },
    { "pound", 0xA3 },
    { "prime", 0x2032 },
    { "prod", 0x220F },
    { "prop", 0x221D },
    { "psi", 0x3C8 },
    { "quot", 0x22 },
    { "rArr", 0x21D2 },
    { "radic", 0x221A },
    { "rang", 0x232A },
    { "raquo", 0xBB },
    { "rarr", 0x2192 },
    { "rceil", 0x2309 },
    { "rdquo", 0x201D },
    { "real", 0x211C },
    { "reg", 0xAE },
    { "rfloor", 0x230B },
    { "rho", 0x3C1 },
    { "rlm", 0x200F },
    { "rsaquo", 0x203A },
    { "rsquo", 0x2019 },
    { "sbquo", 0x201A },
    { "scaron", 0x161 },
    { "sdot", 0x22C5 },
    { "sect", 0xA7 },
    { "shy", 0xAD },
    { "sigma", 0x3C3 },
    { "sigmaf", 0x3C2 },
    { "sim", 0x223C },
    { "spades", 0x2660 },
    { "sub", 0x2282 },
    { "sube", 0x2286 },
    { "sum", 0x2211 },
    { "sup", 0x2283 },
    { "sup1", 0xB9 },
    { "sup2", 0xB2 },
    { "sup3", 0xB3 },
    { "supe", 0x2287 },
    { "szlig", 0xDF },
    { "tau", 0x3C4 },
    { "there4", 0x2234 },
    { "theta", 0x3B8 },
    { "thetasym", 0x3D1 },
    { "thinsp", 0x2009 },
    { "thorn", 0xFE },
    { "tilde", 0x2DC },
    { "times", 0xD7 },
    { "trade", 0x2122 },
    { "uArr", 0x21D1 },
    { "uacute", 0xFA },
    { "uarr", 0x2191 },
    { "ucirc", 0xFB },
    { "ugrave", 0xF9 },
    { "uml", 0xA8 },
    { "upsih", 0x3D2 },
    { "upsilon", 0x3C5 },
    { "uuml", 0xFC },
    { "weierp", 0x2118 },
    { "xi", 0x3BE },
    { "yacute", 0xFD },
    { "yen", 0xA5 },
    { "yuml", 0xFF },
    { "zeta", 0x3B6 },
    { "zwj", 0x200D },
    { "zwnj", 0x200C },
};

// Numeric references 128 to 159 name the Windows-1252 characters in web pages.
constexpr uint32_t s_windows1252[32] = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

// Only the markers are removed; the section's content stays and is decoded like the rest, tags and
// references included.
constexpr std::string_view sectionStart = "<![CDATA[";
constexpr std::string_view sectionEnd = "]]>";
// Above every code point, so it marks an unknown or rejected reference.
constexpr uint32_t noCodePoint = 0xFFFFFFFF;

// Letters, digits and '#': the bytes scanned as a reference's name, so "&#x41;" reads the name
// "#x41".
bool isNameByte(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
        || byte == '#';
}

uint32_t namedCodePoint(std::string_view name)
{
    // The five that XML itself defines first: most texts hold no others.
    switch (name.size()) {
    case 2:
        if (name == "lt")
            return 0x3C;
        if (name == "gt")
            return 0x3E;
        break;
    case 3:
        if (name == "amp")
            return 0x26;
        break;
    case 4:
        if (name == "quot")
            return 0x22;
        if (name == "apos")
            return 0x27;
        break;
    default:
        break;
    }
    // Binary search in byte order; the match is case-sensitive, so "&AMP;" is unknown and "&Auml;"
    // differs from "&auml;".
    const NamedEntity* end = std::end(s_entities);
    const NamedEntity* found = std::lower_bound(std::begin(s_entities), end, name,
        [](const NamedEntity& entity, std::string_view wanted) { return entity.name < wanted; });
    return found != end && found->name == name ? found->codePoint : noCodePoint;
}

// The body of a numeric entity (the bytes between "&#" and ";"), at least two bytes long.
uint32_t numericCodePoint(std::string_view body)
{
    int base = 10;
    size_t skip = 0;
    // 'x' or 'X' chooses hexadecimal; 'd' or 'D' is skipped and keeps decimal.
    if (body[0] == 'x' || body[0] == 'X') {
        base = 16;
        skip = 1;
    } else if (body[0] == 'd' || body[0] == 'D') {
        skip = 1;
    }
    // Only name bytes lie in the body and ";" follows it, so strtol stops inside the entity;
    // at most 8 digits matter for a code point (longer numbers are out of range anyway).
    char digits[16] = {};
    std::string_view rest = body.substr(skip);
    size_t count = 0;
    // Leading zeros are skipped so that "&#00000000065;" still fits the 8-digit limit and gives
    // 65.
    while (count < rest.size() && rest[count] == '0')
        ++count; // leading zeros
    rest.remove_prefix(count);
    if (rest.size() > 8)
        return noCodePoint;
    // digits was zeroed and receives at most 8 bytes, so strtol always finds a terminating NUL.
    std::memcpy(digits, rest.data(), rest.size());
    // A body of only zeros leaves no digits and strtol answers 0, which the range check turns
    // away.
    long value = std::strtol(digits, nullptr, base);
    // Values below 21, above 0x10FFFF or among the UTF-16 surrogates give no code point.
    if (value < 21 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return noCodePoint;
    // Example: "&#150;" is 0x96 and looks up s_windows1252[22].
    if (value >= 0x80 && value <= 0x9F)
        return s_windows1252[value - 0x80];
    return static_cast<uint32_t>(value);
}

// Writes the UTF-8 bytes of the code point and answers their count (1 to 4).
size_t writeUtf8(char* out, uint32_t codePoint)
{
    // Standard UTF-8: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9. Callers pass at most
    // 0x10FFFF, so four bytes always suffice.
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}

// The first "<", "&" or "]" at or after from, or length. Plain bytes are most of a text: they
// are looked at eight at a time.
size_t nextMarkup(const char* text, size_t from, size_t length)
{
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    // Nonzero when some byte of word equals byte: the XOR zeroes each matching byte, and
    // subtracting ones from a zero byte borrows into its high bit, which ~x keeps only for bytes
    // that were zero.
    const auto holds = [](uint64_t word, unsigned char byte) {
        const uint64_t x = word ^ (ones * byte);
        return (x - ones) & ~x & highs;
    };
    size_t at = from;
    // Stops at the first 8-byte block holding a markup byte; memcpy reads it without needing
    // alignment.
    for (; at + 8 <= length; at += 8) {
        uint64_t word;
        std::memcpy(&word, text + at, 8);
        if (holds(word, '<') | holds(word, '&') | holds(word, ']'))
            break;
    }
    // Scans byte by byte from that block, or through the tail shorter than 8, to the exact
    // position.
    while (at < length && text[at] != '<' && text[at] != '&' && text[at] != ']')
        ++at;
    return at;
}

// Decodes the character reference at read ("&name;" or "&#...;") into write; false when the "&"
// starts none. A reference the decoder does not know is dropped. Sets again for "&amp;" and
// "&lt;", which may form a new reference or tag.
inline bool decodeReference(char* text, size_t length, size_t& read, size_t& write, bool& again)
{
    // The name runs from after '&' over name bytes; it must be nonempty and end at ';', else the
    // '&' is copied as a plain byte, so "&amp" or "& x;" stay as they are.
    size_t end = read + 1;
    while (end < length && isNameByte(text[end]))
        ++end;
    if (end >= length || text[end] != ';' || end <= read + 1)
        return false;
    const std::string_view name(text + read + 1, end - read - 1);
    uint32_t codePoint = noCodePoint;
    if (name[0] == '#') {
        // A numeric name needs '#' and two more bytes, so "&#5;" gets no code point and is
        // dropped.
        if (name.size() >= 3)
            codePoint = numericCodePoint(name.substr(1));
    } else {
        codePoint = namedCodePoint(name);
        // Only these two can build new markup; "&gt;" or "&quot;" alone cannot start a reference
        // or a tag.
        if (name == "amp" || name == "lt")
            again = true;
    }
    // The reference is consumed either way, so an unknown one such as "&foo;" vanishes; each known
    // one writes fewer bytes than it read, as "&ne;" turns four bytes into three.
    read = end + 1;
    if (codePoint != noCodePoint)
        write += writeUtf8(text + write, codePoint);
    return true;
}

// One pass over the text, compacting it in place (every replacement is shorter than what it
// replaces). Answers the new length; sets again when "&amp;" or "&lt;" was decoded.
size_t decodePass(char* text, size_t length, bool& again)
{
    // input views the original bytes; writes land only below read, so looking ahead from read
    // still sees the text as it was.
    const std::string_view input(text, length);
    size_t write = 0;
    size_t read = 0;
    // Where the next ">" lies, remembered so that many "<" without one cost one search.
    size_t nextClosing = 0;
    bool closingSearched = false;
    while (read < length) {
        const size_t markup = nextMarkup(text, read, length);
        if (markup > read) {
            // Plain bytes move down only once something has been removed; the ranges may overlap,
            // hence memmove.
            if (write != read)
                std::memmove(text + write, text + read, markup - read);
            write += markup - read;
            read = markup;
            if (read >= length)
                break;
        }
        char byte = text[read];
        if (byte == '<') {
            if (input.substr(read).starts_with(sectionStart)) {
                read += sectionStart.size();
                continue;
            }
            // A '<' counts as a tag start only when the next byte is neither a space nor below it;
            // the tag is skipped through the next '>'.
            if (read + 1 < length && static_cast<unsigned char>(text[read + 1]) > 32) {
                // The '>' search runs only when none was made or the remembered '>' lies behind:
                // "<a><b>" searches twice, while many '<' with no '>' after them share one failed
                // search, keeping the pass linear.
                if (!closingSearched || (nextClosing != std::string_view::npos && nextClosing <= read)) {
                    nextClosing = input.find('>', read + 1);
                    closingSearched = true;
                }
                // With no '>' left in the text, the '<' is kept as a plain byte.
                if (nextClosing != std::string_view::npos) {
                    read = nextClosing + 1;
                    continue;
                }
            }
        } else if (byte == ']') {
            // A lone ']' stays; only the full "]]>" is dropped.
            if (input.substr(read).starts_with(sectionEnd)) {
                read += sectionEnd.size();
                continue;
            }
        } else if (byte == '&') {
            if (decodeReference(text, length, read, write, again))
                continue;
        }
        // A markup byte that starts nothing is kept as itself.
        text[write++] = byte;
        ++read;
    }
    return write;
}

}

size_t decodeText(char* text, size_t length)
{
    // Each pass reads the whole text, and "&amp;amp;amp;..." would ask for one per level: a
    // bound keeps the time linear (text encoded this many times over is not meant to be read).
    bool again = true;
    // Example: "&amp;lt;b&gt;" becomes "&lt;b>" in the first pass, "<b>" in the second, and the
    // third removes the tag, leaving nothing.
    for (int pass = 0; again && pass < maxDecodePasses; ++pass) {
        again = false;
        // Bytes past the new length are left as they were; the callers below trim them.
        length = decodePass(text, length, again);
    }
    return length;
}

void decodeText(std::string& text)
{
    // Decoding only shrinks the text, so resizing to the answer drops the leftover tail.
    text.resize(decodeText(text.data(), text.size()));
}

void decodeText(TextBuffer& text)
{
    // The length goes through size_t and back to int; decoding never lengthens, so it still fits.
    text.setLength(static_cast<int>(decodeText(text.data(), static_cast<size_t>(text.length()))));
}
