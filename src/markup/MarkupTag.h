#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// One piece of markup found by nextMarkupTag: a start tag ("<title>", "<link href='x'/>"), an
// end tag ("</title>"), or markup that is neither (a comment, a character data section, a
// declaration or a processing instruction), which opens and closes nothing.
struct MarkupTag
{
    enum class Kind { Start, End, Other };

    Kind kind { Kind::Other };
    size_t start { 0 }; // its "<"
    size_t end { 0 }; // just after its last byte
    std::string_view name; // start and end tags: the element name, as written
    bool selfClosing { false }; // a start tag ending in "/>"

    // The tag's text from its "<" to its ">".
    std::string_view text(std::string_view document) const { return document.substr(start, end - start); }
};

// The first tag starting at or after from that ends before limit. A tag ends at the first ">"
// after its "<" (quotes are not looked at, as every tag search of the feed reader does). A "<"
// that cannot start a tag (followed by a blank or a digit) is text. Nothing once no complete
// tag is left before limit.
std::optional<MarkupTag> nextMarkupTag(std::string_view document, size_t from, size_t limit);

// The value of attribute name in a tag's text (quoted with either quote, or bare up to a blank,
// "/" or ">"), as written; nothing when the tag does not have it.
std::optional<std::string_view> tagAttribute(std::string_view tag, std::string_view name);
