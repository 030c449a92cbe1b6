#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// A Tesk's alert keywords. A title alerts when one of the keywords occurs in it as a whole
// word, or followed by a plural "s" or "es".
class KeywordList
{
public:
    // Replaces the keywords with those written in the text: blanks separate keywords, quotes
    // (double or single) keep blanks inside one keyword, commas and full stops are dropped.
    void setText(std::string_view);
    // The keywords written back, joined by one blank, each quoted as it was written.
    std::string text() const;
    bool matches(std::string_view title) const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool empty() const;

private:
    struct Entry
    {
        std::string text; // lower case
        char quote { 0 }; // 0, '"' or '\''
    };

    mutable std::mutex m_lock;
    std::vector<Entry> m_entries;
    bool m_enabled { true };
};
