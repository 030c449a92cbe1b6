#pragma once

#include <cstddef>
#include <string_view>

// A search for one pattern in one text that remembers its last answer: asked again from a later
// position, it reuses that answer while it still lies ahead. As long as its callers ask from
// positions that never go back, all its searches together read the text once, however many
// times they ask.
class TextFinder
{
public:
    static constexpr size_t npos = std::string_view::npos;

    TextFinder(std::string_view text, std::string_view pattern)
        : m_text(text)
        , m_pattern(pattern)
    { }

    // The first occurrence at or after from; npos when there is none.
    size_t find(size_t from);
    size_t length() const { return m_pattern.size(); }

private:
    std::string_view m_text;
    std::string_view m_pattern;
    bool m_searched { false };
    size_t m_from { 0 };
    size_t m_found { npos };
};
