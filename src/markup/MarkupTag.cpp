/*
 * Finds markup tags by scanning bytes, without a full parse. nextMarkupTag jumps from one "<" to
 * the next, classifies each by the byte after it, and searches for the sequence that closes that
 * kind. tagAttribute reads one attribute value out of a tag's text as MarkupTag::text gives it.
 */
#include "markup/MarkupTag.h"

#include <algorithm>
#include <cstring>

#include "text/TextHelpers.h"

namespace {

constexpr size_t npos = std::string_view::npos;

// Letters, "_", ":" and any byte from 0x80 up, so a name may begin with a non-ASCII byte.
bool startsName(char byte)
{
    const auto value = static_cast<unsigned char>(byte);
    return (value >= 'a' && value <= 'z') || (value >= 'A' && value <= 'Z') || value == '_' || value == ':'
        || value >= 0x80;
}

size_t nameEnd(std::string_view text, size_t at)
{
    while (at < text.size() && !isBlankByte(text[at]) && text[at] != '/' && text[at] != '>')
        ++at;
    return at;
}

}

std::optional<MarkupTag> nextMarkupTag(std::string_view document, size_t from, size_t limit)
{
    // Nothing at or after limit is looked at.
    const std::string_view text = document.substr(0, std::min(limit, document.size()));
    size_t at = from;
    while (at + 1 < text.size()) {
        const void* found = std::memchr(text.data() + at, '<', text.size() - at);
        if (!found)
            return std::nullopt;
        at = size_t(static_cast<const char*>(found) - text.data());
        if (at + 1 >= text.size())
            return std::nullopt;
        MarkupTag tag;
        tag.start = at;
        const char next = text[at + 1];
        std::string_view closing = ">";
        size_t searchFrom = at + 1;
        // Comments close at "-->" and character-data sections at "]]>"; any other "<!" or "<?"
        // markup keeps Kind::Other and closes at the next ">".
        if (next == '!' || next == '?') {
            const std::string_view rest = text.substr(at);
            if (rest.starts_with("<!--")) {
                closing = "-->";
                searchFrom = at + 4;
            } else if (rest.starts_with("<![CDATA[")) {
                closing = "]]>";
                searchFrom = at + 9;
            }
        } else if (next == '/' && at + 2 < text.size() && startsName(text[at + 2])) {
            tag.kind = MarkupTag::Kind::End;
            tag.name = text.substr(at + 2, nameEnd(text, at + 2) - at - 2);
        } else if (startsName(next)) {
            tag.kind = MarkupTag::Kind::Start;
            tag.name = text.substr(at + 1, nameEnd(text, at + 1) - at - 1);
        } else {
            ++at; // a "<" in text
            continue;
        }
        // Example: in "a < b <x/>" the "<" at 2 is followed by a blank and skipped; the one at 6
        // starts "x", its ">" is at 9, so end is 10 and selfClosing is true.
        const size_t close = text.find(closing, searchFrom);
        if (close == npos)
            return std::nullopt; // so is every tag after it
        tag.end = close + closing.size();
        tag.selfClosing = tag.kind == MarkupTag::Kind::Start && text[close - 1] == '/';
        return tag;
    }
    return std::nullopt;
}

std::optional<std::string_view> tagAttribute(std::string_view tag, std::string_view name)
{
    size_t position = 0;
    // A match counts only when a blank precedes it, so "xhref" or a match at position 0 is passed
    // over; position moves past the match either way.
    while ((position = tag.find(name, position)) != npos) {
        const bool wordStart = position > 0 && isBlankByte(tag[position - 1]);
        size_t cursor = position + name.size();
        position = cursor;
        if (!wordStart)
            continue;
        while (cursor < tag.size() && isBlankByte(tag[cursor]))
            ++cursor;
        // A match not followed by "=" is skipped, but an unterminated quote or a missing value
        // ends the search with nothing.
        if (cursor >= tag.size() || tag[cursor] != '=')
            continue;
        ++cursor;
        while (cursor < tag.size() && isBlankByte(tag[cursor]))
            ++cursor;
        if (cursor >= tag.size())
            return std::nullopt;
        const char quote = tag[cursor];
        // Example: for "<link href='x'/>" and "href", the match at 6 follows a blank, "=" is at
        // 10, and the quote at 11 closes at 13, giving "x".
        if (quote == '"' || quote == '\'') {
            const size_t closing = tag.find(quote, cursor + 1);
            if (closing == npos)
                return std::nullopt;
            return tag.substr(cursor + 1, closing - cursor - 1);
        }
        size_t stop = cursor;
        while (stop < tag.size() && !isBlankByte(tag[stop]) && tag[stop] != '/' && tag[stop] != '>')
            ++stop;
        return tag.substr(cursor, stop - cursor);
    }
    return std::nullopt;
}
