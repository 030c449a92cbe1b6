#include "docs/FeedItemElements.h"

#include <algorithm>

namespace {

using Field = FeedItemElements::Field;

struct FieldName
{
    std::string_view name;
    std::string_view closing;
};

// In the order of Field.
constexpr FieldName s_fields[] = {
    { "title", "</title" },
    { "description", "</description" },
    { "link", "</link" },
    { "guid", "</guid" },
    { "content:encoded", "</content:encoded" },
    { "note", "</note" },
    { "extra", "</extra" },
    { "id", "</id" },
    { "summary", "</summary" },
    { "content", "</content" },
};
static_assert(std::size(s_fields) == size_t(Field::Count));

// Deeper elements are only counted: an item nested that deep has nothing of its own down there,
// and a hostile document must not grow the list without bound.
constexpr size_t maxDepth = 256;

std::optional<Field> fieldNamed(std::string_view name)
{
    // Every start tag of an item is looked up: by length first.
    switch (name.size()) {
    case 2:
    case 4:
    case 5:
    case 7:
    case 11:
    case 15:
        for (size_t i = 0; i < std::size(s_fields); ++i) {
            if (s_fields[i].name == name)
                return Field(i);
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

}

std::optional<std::string_view> FeedItemElements::Element::content(std::string_view document) const
{
    if (close == npos)
        return std::nullopt;
    return document.substr(tag.end, close - tag.end);
}

FeedItemElements::FeedItemElements(std::string_view document)
    : m_document(document)
    , m_closings { TextFinder(document, s_fields[0].closing), TextFinder(document, s_fields[1].closing),
        TextFinder(document, s_fields[2].closing), TextFinder(document, s_fields[3].closing),
        TextFinder(document, s_fields[4].closing), TextFinder(document, s_fields[5].closing),
        TextFinder(document, s_fields[6].closing), TextFinder(document, s_fields[7].closing),
        TextFinder(document, s_fields[8].closing), TextFinder(document, s_fields[9].closing) }
{ }

// One walk over the item's tags: its cases (end tags, other elements, fields) share the stack of
// open elements and the untracked depth, so they stay in one loop.
void FeedItemElements::read(size_t start, size_t end)
{
    for (std::vector<Candidate>& candidates : m_candidates)
        candidates.clear();
    m_open.clear();
    m_startTag = {};
    m_scanned = 0;
    const std::string_view document = m_document;
    end = std::min(end, document.size());
    if (start >= end)
        return;
    m_scanned = end - start;
    std::optional<MarkupTag> own = nextMarkupTag(document, start, end);
    if (!own || own->start != start || own->kind != MarkupTag::Kind::Start)
        return;
    m_startTag = own->text(document);
    if (own->selfClosing)
        return;

    size_t untracked = 0; // open elements below maxDepth
    size_t position = own->end;
    while (std::optional<MarkupTag> tag = nextMarkupTag(document, position, end)) {
        position = tag->end;
        if (tag->kind == MarkupTag::Kind::Other)
            continue;
        if (tag->kind == MarkupTag::Kind::End) {
            if (untracked > 0) {
                --untracked;
                continue;
            }
            // An end tag closes the innermost open element of its name and whatever is still
            // open inside that; one that closes nothing is ignored.
            for (size_t i = m_open.size(); i-- > 0;) {
                if (m_open[i] == tag->name) {
                    m_open.resize(i);
                    closeFrom(i + 1);
                    break;
                }
            }
            continue;
        }
        const std::optional<Field> field = fieldNamed(tag->name);
        if (!field) {
            if (tag->selfClosing)
                continue;
            if (untracked == 0 && m_open.size() < maxDepth)
                m_open.push_back(tag->name);
            else
                ++untracked;
            continue;
        }
        // A field's content is not looked into; one without its end text in the item is empty.
        Element element { *tag };
        if (!tag->selfClosing) {
            const size_t close = m_closings[size_t(*field)].find(tag->end);
            if (close != npos && close < end) {
                element.close = close;
                position = close;
            }
        }
        if (untracked == 0)
            add(*field, element, m_open.size());
    }
}

const FeedItemElements::Element* FeedItemElements::first(Field field) const
{
    const std::vector<Candidate>& candidates = m_candidates[size_t(field)];
    return candidates.empty() ? nullptr : &candidates.front().element;
}

std::vector<FeedItemElements::Element> FeedItemElements::all(Field field) const
{
    std::vector<Element> elements;
    for (const Candidate& candidate : m_candidates[size_t(field)])
        elements.push_back(candidate.element);
    return elements;
}

void FeedItemElements::add(Field field, const Element& element, size_t depth)
{
    // What is still listed never lies deeper than what follows it (anything deeper was closed
    // before a shallower element could follow), so the first is the shallowest: once it lies
    // directly in the item, later ones cannot come first.
    std::vector<Candidate>& candidates = m_candidates[size_t(field)];
    if (field != Field::Link && !candidates.empty() && candidates.front().depth == 0)
        return;
    candidates.push_back({ element, depth });
}

void FeedItemElements::closeFrom(size_t depth)
{
    for (std::vector<Candidate>& candidates : m_candidates) {
        while (!candidates.empty() && candidates.back().depth >= depth)
            candidates.pop_back();
    }
}
