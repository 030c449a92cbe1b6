#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

class TeskDocument;

// Where a fetched feed came from, as far as it is known (empty otherwise).
struct FeedOrigin
{
    // The address the document was fetched from: the last one, after redirections. Relative
    // links are resolved against it.
    std::string_view address;
    // The charset the server's Content-Type named.
    std::string_view charset;
};

// How a reading went.
struct FeedReading
{
    // The job reading it was aborted: the reading stopped there, keeping what it had added.
    bool aborted { false };
    // Items delivered (added or merged).
    int items { 0 };
    // Bytes the item scans and the field cleaning went over: at most a small multiple of the
    // document's size, whatever the document holds.
    size_t work { 0 };
};

// Reads a feed into a Tesk's items: TeskFood documents, RSS documents (which share their item,
// title, link and description elements) and Atom documents. Tags are found by plain text
// search, so documents that are not well formed are read as far as they go. Delivered items
// are added in document order at the top of the list; an item equal to a known one updates
// it. Callable natively and from the TeskFood script object alike.
//
// The document is read in its own encoding (see documentEncoding) converted to UTF-8, and ends
// at its first zero character. An item takes its fields from its own elements only; its
// link (and an Atom entry's id) is resolved against xml:base and the feed's address. Reading
// takes time linear in the document's size and gives up when abortFlag goes up.
class TeskFoodReader
{
public:
    // Items read from one document at most (each pass handles or skips one item).
    static constexpr int maxPasses = 1000;

    static FeedReading read(TeskDocument&, std::string_view bytes, const FeedOrigin& origin = {},
        const std::atomic<bool>* abortFlag = nullptr);
};
