/*
 * Reads header values out of a raw response head and finds the charset of its Content-Type. Names
 * compare without ASCII case, and values are trimmed of blank bytes. The views returned point into
 * the text given, so that text must outlive them.
 */
#include "net/ResponseHead.h"

#include "text/TextHelpers.h"

namespace {

constexpr size_t npos = std::string_view::npos;

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlankByte(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlankByte(text.back()))
        text.remove_suffix(1);
    return text;
}

bool sameWithoutCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

}

std::optional<std::string_view> responseHeader(std::string_view head, std::string_view name)
{
    size_t position = 0;
    while (position < head.size()) {
        size_t end = head.find('\n', position);
        if (end == npos)
            end = head.size();
        const std::string_view line = head.substr(position, end - position);
        position = end + 1;
        const size_t colon = line.find(':');
        // Lines without a colon, such as the status line, are skipped; when a header repeats, the
        // first matching name wins.
        if (colon != npos && sameWithoutCase(trimmed(line.substr(0, colon)), name))
            return trimmed(line.substr(colon + 1));
    }
    return std::nullopt;
}

std::string_view charsetParameter(std::string_view contentType)
{
    size_t position = contentType.find(';');
    while (position != npos) {
        // Each parameter runs from one semicolon to the next; for text/html; charset="utf-8", the
        // value becomes utf-8 once the quotes and blanks are removed.
        const size_t next = contentType.find(';', position + 1);
        const std::string_view parameter
            = contentType.substr(position + 1, next == npos ? npos : next - position - 1);
        position = next;
        const size_t equals = parameter.find('=');
        if (equals == npos || !sameWithoutCase(trimmed(parameter.substr(0, equals)), "charset"))
            continue;
        std::string_view value = trimmed(parameter.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return trimmed(value);
    }
    // Empty when there is no charset parameter.
    return {};
}

std::string_view contentCharset(std::string_view head)
{
    const std::optional<std::string_view> type = responseHeader(head, "Content-Type");
    return type ? charsetParameter(*type) : std::string_view();
}
