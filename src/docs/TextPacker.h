#pragma once

#include <string>
#include <string_view>

// Packs the long texts an item keeps (descriptions, extras) with deflate, so that thousands of
// items hold their words in about half the room. Each thread keeps its own compression streams,
// made on first use; packing and unpacking allocate nothing else beyond their output.
class TextPacker
{
public:
    // Texts shorter than this stay as they are: deflate seldom saves room on them.
    static constexpr size_t minimumSize = 96;

    // The packed form of the text, when that is at most seven eighths of its size; answers
    // false (and leaves `packed` unspecified) to keep the text as it is.
    static bool pack(std::string_view text, std::string& packed);
    // The text a pack made; answers false for bytes that are not a whole packed text (or when
    // memory runs out).
    static bool unpack(std::string_view packed, std::string& text);
};
