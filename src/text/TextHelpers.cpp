/*
 * Implements the byte-string helpers on std::string_view with int positions. Each search raises a
 * negative start to 0, stops at the text's end and turns "not found" into -1. sizeOf caps a size
 * at INT_MAX, so the int positions and lengths stay in range on very large views. trim builds on
 * firstNonBlank and lastNonBlank. The std::string overload of collapseWhitespace resizes the text
 * to the length that the raw-byte overload answers.
 */
#include "text/TextHelpers.h"

#include <algorithm>
#include <climits>

namespace {

int sizeOf(std::string_view text)
{
    return static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
}

}

std::optional<std::string> substring(std::string_view text, int start, int end)
{
    // The start >= end test comes before clamping. So a reversed range answers none, while a range
    // that only falls outside the text answers the empty string: 5..9 of a 3-byte text clamps to
    // 5..3.
    if (!text.data() || start >= end)
        return std::nullopt;
    start = std::max(start, 0);
    end = std::min(end, sizeOf(text));
    if (start >= end)
        return std::string();
    return std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

std::optional<std::string> removeRange(std::string_view text, int start, int end)
{
    int size = sizeOf(text);
    start = std::clamp(start, 0, size);
    end = std::clamp(end, start, size);
    // end is clamped no lower than start, so a reversed range removes nothing. Example: in "abc",
    // 1..2 leaves "ac", while 0..3 or -5..9 (clamped to 0..3) leave nothing and answer none.
    if (size - (end - start) <= 0)
        return std::nullopt;
    std::string result;
    result.reserve(static_cast<size_t>(size - (end - start)));
    result.append(text.substr(0, static_cast<size_t>(start)));
    result.append(text.substr(static_cast<size_t>(end)));
    return result;
}

void removeRangeInPlace(std::string& text, int start, int end)
{
    text = removeRange(text, start, end).value_or(std::string());
}

std::optional<std::string> copyText(std::string_view text)
{
    if (!text.data())
        return std::nullopt;
    return std::string(text);
}

std::string lowerCased(std::string_view text)
{
    std::string result(text);
    for (char& byte : result)
        byte = lowerAscii(byte);
    return result;
}

std::optional<std::string> lowerCopy(std::string_view text)
{
    if (!text.data())
        return std::nullopt;
    return lowerCased(text);
}

bool isBlank(std::string_view text)
{
    // An empty view, including one whose data() is null, has no bytes to test, so all_of answers
    // true.
    return std::all_of(text.begin(), text.end(), isBlankByte);
}

int findText(std::string_view text, std::string_view pattern, int from)
{
    from = std::max(from, 0);
    // A start at or past the end answers -1 without calling find.
    if (pattern.empty() || from >= sizeOf(text))
        return -1;
    size_t found = text.find(pattern, static_cast<size_t>(from));
    return found == std::string_view::npos ? -1 : static_cast<int>(found);
}

int findChar(std::string_view text, char byte, int from)
{
    from = std::max(from, 0);
    if (from >= sizeOf(text))
        return -1;
    size_t found = text.find(byte, static_cast<size_t>(from));
    return found == std::string_view::npos ? -1 : static_cast<int>(found);
}

int findAnyOf(std::string_view text, char first, char second, char third, int from)
{
    for (int i = std::max(from, 0); i < sizeOf(text); ++i) {
        char byte = text[static_cast<size_t>(i)];
        if (byte == first || byte == second || byte == third)
            return i;
    }
    return -1;
}

int firstNonBlank(std::string_view text, int from)
{
    for (int i = std::max(from, 0); i < sizeOf(text); ++i) {
        if (!isBlankByte(text[static_cast<size_t>(i)]))
            return i;
    }
    return -1;
}

int firstBlank(std::string_view text, int from)
{
    for (int i = std::max(from, 0); i < sizeOf(text); ++i) {
        if (isBlankByte(text[static_cast<size_t>(i)]))
            return i;
    }
    return -1;
}

int lastNonBlank(std::string_view text, int from)
{
    // A from beyond the text is lowered to the last index, so the whole text is searched. On an
    // empty text the loop starts at -1 and answers -1 at once.
    for (int i = std::min(from, sizeOf(text) - 1); i >= 0; --i) {
        if (!isBlankByte(text[static_cast<size_t>(i)]))
            return i;
    }
    return -1;
}

bool isLetter(unsigned char byte)
{
    return (byte >= 65 && byte <= 91) || (byte >= 97 && byte <= 123) || (byte >= 128 && byte <= 254);
}

bool isDigit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

bool trim(std::string& text)
{
    int first = firstNonBlank(text, 0);
    if (first < 0) {
        // For a text of blanks only, the answer is true only when there was something to remove.
        bool changed = !text.empty();
        text.clear();
        return changed;
    }
    int last = lastNonBlank(text, sizeOf(text) - 1);
    // When there is nothing to strip at either end, the text stays as it is and the answer is
    // false.
    if (first == 0 && last == sizeOf(text) - 1)
        return false;
    text = text.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
    return true;
}

// Works in place with a read index and a write index. write never passes read, because each run of
// blanks is replaced by at most as many bytes as it held (k line feeds or one space for a run of n
// >= k blanks). So no byte is overwritten before it is read.
size_t collapseWhitespace(char* text, size_t length, LineMode mode)
{
    size_t read = 0;
    // Leading blanks are skipped and never written.
    while (read < length && isBlankByte(text[read]))
        ++read;
    size_t write = 0;
    if (read == 0) {
        // Most texts are already collapsed: pass over the part that stays as it is.
        while (read < length) {
            char byte = text[read];
            if (!isBlankByte(byte)) {
                ++read;
                continue;
            }
            bool staysSingle = byte == ' ' || (byte == '\n' && mode == LineMode::MultiLine);
            // The pass stops at any other blank, at a blank that ends the text, and at a blank
            // followed by another blank. Example: in "a b  c" it passes "a b" and stops at
            // position 3, so the loop below writes one space there and the result is "a b c", of
            // length 5.
            if (!staysSingle || read + 1 >= length || isBlankByte(text[read + 1]))
                break;
            read += 2;
        }
        write = read;
    }
    while (read < length) {
        if (!isBlankByte(text[read])) {
            text[write++] = text[read++];
            continue;
        }
        size_t lineFeeds = 0;
        while (read < length && isBlankByte(text[read])) {
            if (text[read] == '\n')
                ++lineFeeds;
            ++read;
        }
        if (read == length)
            break; // a run reaching the end is removed
        // Example: between two words, the run " \n \n " holds two line feeds and becomes "\n\n" in
        // MultiLine mode; in SingleLine mode it becomes one space.
        if (mode == LineMode::MultiLine && lineFeeds > 0) {
            for (size_t i = 0; i < lineFeeds; ++i)
                text[write++] = '\n';
        } else {
            text[write++] = ' ';
        }
    }
    return write;
}

bool collapseWhitespace(std::string& text, LineMode mode)
{
    // Any non-empty text answers true, even when nothing changed.
    if (text.empty())
        return false;
    text.resize(collapseWhitespace(text.data(), text.size(), mode));
    return true;
}
