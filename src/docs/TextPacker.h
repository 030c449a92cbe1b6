#pragma once

#include <string>
#include <string_view>

// Packs the long texts an item keeps (descriptions, extras) with deflate, so that thousands of
// items hold their words in about half the room. A dictionary (texts of the same kind, such as
// an earlier description of the same feed) lets a short text refer to words it shares with
// it; a text unpacks only with the dictionary it was packed with. Each thread keeps its own
// compression streams, made on first use; packing and unpacking allocate nothing else beyond
// their output.
class TextPacker
{
public:
    // Texts shorter than this stay as they are: deflate alone seldom saves room on them. With a
    // dictionary, short texts such as addresses that share most of their bytes with it pack too.
    static constexpr size_t minimumSize = 96;
    static constexpr size_t minimumSizeWithDictionary = 16;
    // The longest dictionary that counts (its last bytes, when longer).
    static constexpr size_t dictionarySize = 4096;

    // The packed form of the text, when that is at most seven eighths of its size; answers
    // false (and leaves `packed` unspecified) to keep the text as it is.
    static bool pack(std::string_view text, std::string& packed, std::string_view dictionary = {});
    // The same for an address: the items of one feed mostly link to addresses that share their
    // start and often their end with the dictionary's first line (the address of the item it
    // was made from), so the packed form keeps only what lies between. That costs a comparison
    // instead of a compression, which for a text this short is mostly setting up. Answers false
    // when it saves less than an eighth; pack may still shrink such a text.
    static bool packAddress(std::string_view text, std::string& packed, std::string_view dictionary);
    // The text a pack or packAddress made; answers false for bytes that are not a whole packed text (or when
    // memory runs out).
    static bool unpack(std::string_view packed, std::string& text, std::string_view dictionary = {});
};
