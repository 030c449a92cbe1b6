#pragma once

#include <string_view>

class TeskDocument;

// Reads a feed into a Tesk's items: TeskFood documents, RSS documents (which share their item,
// title, link and description elements) and Atom documents. Tags are found by plain text
// search, so documents that are not well formed are read as far as they go. Delivered items
// are added in document order at the top of the list; an item equal to a known one updates
// it. Callable natively and from the TeskFood script object alike.
class TeskFoodReader
{
public:
    // Items read from one document at most (each pass handles or skips one item).
    static constexpr int maxPasses = 1000;

    static void read(TeskDocument&, std::string_view text);
};
