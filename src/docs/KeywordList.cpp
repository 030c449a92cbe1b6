#include "docs/KeywordList.h"

#include "text/TextHelpers.h"

namespace {

bool isWordByte(unsigned char c)
{
    return isLetter(c) || isDigit(c);
}

// Whether the keyword would read back as another one when written without quotes.
bool needsQuotes(std::string_view keyword)
{
    for (char c : keyword) {
        if (isBlankByte(c) || c == '"' || c == '\'' || c == ',' || c == '.')
            return true;
    }
    return false;
}

}

void KeywordList::setText(std::string_view text)
{
    std::vector<Entry> entries;
    Entry current;
    bool inQuotes = false;
    auto finish = [&] {
        if (!current.text.empty())
            entries.push_back(std::move(current));
        current = Entry {};
    };
    for (char c : text) {
        if (inQuotes) {
            if (c == current.quote) {
                finish();
                inQuotes = false;
            } else {
                current.text.push_back(lowerAscii(c));
            }
            continue;
        }
        // Texts are UTF-8 here, so bytes from 128 up belong to the keyword (only control
        // characters and the blank separate keywords).
        if (isBlankByte(c)) {
            finish();
        } else if (c == '"' || c == '\'') {
            finish();
            current.quote = c;
            inQuotes = true;
        } else if (c != ',' && c != '.') {
            current.text.push_back(lowerAscii(c));
        }
    }
    // A keyword still open at the end counts, without its quote character, unless it needs
    // one to read back as the same keyword when the list is saved and loaded again.
    if (!needsQuotes(current.text))
        current.quote = 0;
    finish();

    std::lock_guard guard(m_lock);
    m_entries = std::move(entries);
}

std::string KeywordList::text() const
{
    std::lock_guard guard(m_lock);
    std::string result;
    for (const Entry& entry : m_entries) {
        if (!result.empty())
            result.push_back(' ');
        if (entry.quote)
            result.push_back(entry.quote);
        result += entry.text;
        if (entry.quote)
            result.push_back(entry.quote);
    }
    return result;
}

bool KeywordList::empty() const
{
    std::lock_guard guard(m_lock);
    return m_entries.empty();
}

bool KeywordList::matches(std::string_view title) const
{
    if (!m_enabled)
        return false;
    const std::string lowered = lowerCased(title);

    std::lock_guard guard(m_lock);
    for (const Entry& entry : m_entries) {
        // Only the first occurrence counts.
        size_t at = lowered.find(entry.text);
        if (at == std::string::npos)
            continue;
        if (at > 0 && isWordByte(static_cast<unsigned char>(lowered[at - 1])))
            continue;
        size_t after = at + entry.text.size();
        if (lowered.compare(after, 2, "es") == 0)
            after += 2;
        else if (lowered.compare(after, 1, "s") == 0)
            after += 1;
        if (after == lowered.size() || !isWordByte(static_cast<unsigned char>(lowered[after])))
            return true;
    }
    return false;
}
