#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Decodes UTF-8 bytes into UTF-16. A byte that does not start a valid sequence (a lone
// continuation byte, an overlong form, an encoded surrogate, a code point above U+10FFFF, a
// sequence cut short) stands for itself as a Latin-1 character, and decoding goes on with the
// next byte. So text in any script shows its real characters, and older Latin-1 text (or a
// title cut in the middle of a character) still shows something sensible.

// Writes at most text.size() code units to out and answers how many were written.
size_t decodeUtf8OrLatin1(std::string_view text, char16_t* out);
std::u16string decodeUtf8OrLatin1(std::string_view text);

// The length in bytes of the text's first `count` characters, read as the decoder reads them:
// a valid sequence is one character, and so is a byte that starts none.
size_t leadingCharactersLength(std::string_view text, size_t count);
