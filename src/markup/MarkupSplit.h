#pragma once

#include "markup/TagId.h"

#include <string>
#include <string_view>
#include <vector>

// A markup text with the elements of one name that lie directly under its root taken out, so
// that a big file can be read a part at a time. Parsing the rest gives the tree the whole text
// gives, except that each taken element is empty; parsing a part gives that element's subtree
// with the element as its root. Where the parts end is decided as parsing decides it: an
// unclosed part runs to the end of the text.
//
// A "<![" that does not open a character-data section where it stands is read as one when
// "CDATA[" comes anywhere after it, so taking parts out could change how the rest reads: such a
// text is not split (the rest is the whole text, and there are no parts).
struct MarkupSplit
{
    // The text with each part replaced by an empty element of the part's name.
    std::string rest;
    // The parts in their order, each from its start tag to its end tag, in the split text.
    std::vector<std::string_view> parts;
};

MarkupSplit splitTopLevel(std::string_view text, TagId tag);
