/*
 * Splits a markup text into top-level parts of one element name and a remainder by replaying only
 * its tags through PartFinder. scanTags drives onStartTag and onEndTag, which track the open
 * elements and record where each part starts and ends, and finish assembles the result.
 * hasStraySectionStart is checked first, and a text it flags comes back whole, with no parts.
 */
#include "markup/MarkupSplit.h"

#include "markup/MarkupHandler.h"
#include "markup/MarkupReader.h"

namespace {

// Follows which elements are open as the tree builder would: a start tag opens one under the
// current element, and an end tag closes the nearest open element of its name and everything
// inside it, unless that element is the root.
class PartFinder final : public MarkupHandler
{
public:
    PartFinder(std::string_view text, TagId tag)
        : m_text(text)
        , m_tag(tag)
    { }

    void onStartTag(std::string_view name) override
    {
        TagId tag = tagIdOf(name);
        // Only the root is open, so this start tag lies directly under it; offsetOf(name) - 1 is
        // its "<".
        if (m_open.size() == 1 && tag == m_tag) {
            m_partStart = offsetOf(name) - 1;
            m_partName = name;
        }
        m_open.push_back({ tag, name });
    }

    void onEndTag(std::string_view name) override
    {
        TagId tag = tagIdOf(name);
        // Walks from the innermost open element down to index 1, so the root at index 0 never
        // closes; an end tag that matches nothing changes nothing.
        for (size_t i = m_open.size(); i-- > 1;) {
            const Open& element = m_open[i];
            bool same = tag != TagId::Undefined ? element.tag == tag
                                                : element.tag == TagId::Undefined && element.name == name;
            if (!same)
                continue;
            m_open.resize(i);
            // A part ends when its own element at depth 1 closes. Example: in
            // "<feed><item>a</item></feed>" the part starts at 6 and the end tag's name lies at
            // 15, so the part is bytes 6 to 20, "<item>a</item>".
            if (i == 1 && m_partStart != none)
                endPart(offsetOf(name) + name.size() + 1);
            return;
        }
    }

    void onText(std::span<char>) override { }

    MarkupSplit finish()
    {
        // A part still open when the tags run out reaches to the end of the text.
        if (m_partStart != none)
            endPart(m_text.size());
        m_split.rest.append(m_text.substr(m_restFrom));
        return std::move(m_split);
    }

private:
    static constexpr size_t none = std::string_view::npos;
    struct Open
    {
        TagId tag;
        std::string_view name;
    };

    size_t offsetOf(std::string_view name) const { return static_cast<size_t>(name.data() - m_text.data()); }

    void endPart(size_t end)
    {
        m_split.parts.push_back(m_text.substr(m_partStart, end - m_partStart));
        // The rest gets the text between the previous part and this one, then an empty element in
        // the part's place; copying resumes after the part.
        m_split.rest.append(m_text.substr(m_restFrom, m_partStart - m_restFrom));
        m_split.rest.append("<").append(m_partName).append("></").append(m_partName).append(">");
        m_restFrom = end;
        m_partStart = none;
    }

    const std::string_view m_text;
    const TagId m_tag;
    std::vector<Open> m_open;
    size_t m_partStart { none };
    std::string_view m_partName;
    size_t m_restFrom { 0 };
    MarkupSplit m_split;
};

bool hasStraySectionStart(std::string_view text)
{
    for (size_t at = text.find("<!["); at != std::string_view::npos; at = text.find("<![", at + 1)) {
        if (text.substr(at + 3, 6) != "CDATA[")
            return true;
    }
    return false;
}

}

MarkupSplit splitTopLevel(std::string_view text, TagId tag)
{
    if (hasStraySectionStart(text))
        return { std::string(text), {} };
    PartFinder finder(text, tag);
    MarkupReader::scanTags(text, finder);
    return finder.finish();
}
