#pragma once

#include <optional>
#include <string>
#include <string_view>

// Byte-string helpers shared by the markup reader, the feed reader, the HTTP client and the
// script functions. Texts are bytes; "blank" means a byte of value 32 or below. A text view
// whose data() is null counts as missing. Positions are byte indexes; -1 means not found.

enum class LineMode : unsigned char {
    SingleLine, // every inner run of blanks becomes one space
    MultiLine, // a run holding n line feeds becomes n line feeds, any other run one space
};

inline bool isBlankByte(char byte)
{
    return static_cast<unsigned char>(byte) <= 32;
}

// Bytes start..end - 1 (end clamped to the text); none when the text is missing or start is
// not below end.
std::optional<std::string> substring(std::string_view text, int start, int end);
// The text without bytes start..end - 1; none when the result would be empty.
std::optional<std::string> removeRange(std::string_view text, int start, int end);
// Replaces the text by removeRange of it (the empty text for none).
void removeRangeInPlace(std::string& text, int start, int end);
std::optional<std::string> copyText(std::string_view text);
inline char lowerAscii(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte;
}
// ASCII letters lower-cased; lowerCopy answers none for a missing text.
std::string lowerCased(std::string_view text);
std::optional<std::string> lowerCopy(std::string_view text);
// True when the text is missing or every byte is blank.
bool isBlank(std::string_view text);

// First occurrence at or after from; -1 when absent or the pattern is empty.
int findText(std::string_view text, std::string_view pattern, int from = 0);
int findChar(std::string_view text, char byte, int from = 0);
// First byte equal to any of the three.
int findAnyOf(std::string_view text, char first, char second, char third, int from = 0);
int firstNonBlank(std::string_view text, int from = 0);
int firstBlank(std::string_view text, int from = 0);
// Last non-blank byte at or before from.
int lastNonBlank(std::string_view text, int from);

// Byte values 65 to 91, 97 to 123 and 128 to 254 (the bracket and brace next to the ASCII
// letters count, as the keyword matching has always had them).
bool isLetter(unsigned char byte);
bool isDigit(unsigned char byte);

// Removes leading and trailing blanks; a text of blanks only becomes empty. Answers whether
// the text changed.
bool trim(std::string& text);
// Removes leading and trailing blanks and reduces the inner runs (see LineMode). Answers false
// only for an empty text.
bool collapseWhitespace(std::string& text, LineMode mode);
// The same in place on raw bytes; answers the new length.
size_t collapseWhitespace(char* text, size_t length, LineMode mode);
