#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "markup/MarkupTag.h"
#include "text/TextFinder.h"

// The elements of one feed item (an RSS or TeskFood <item>, an Atom <entry>) that belong to the
// item itself, found in one pass over it. An element inside another element of the item that
// is closed before the item ends (the <title> of an Atom entry's <source>, of an RSS item's
// <image>) belongs to that element, not to the item; an element left open (a sloppy
// <enclosure ...> without its "/") hides nothing. The item ends at its end text or where the
// next item starts, whichever comes first, so that nested or unclosed items are each looked at
// once. Field elements (titles, descriptions, links, ...) are not looked into: their content
// runs from their start tag to the first end text of their name, as the reader has always read
// them.
class FeedItemElements
{
public:
    static constexpr size_t npos = std::string_view::npos;

    enum class Field { Title, Description, Link, Guid, Encoded, Note, Extra, Id, Summary, Content, Count };

    struct Element
    {
        MarkupTag tag; // its start tag
        size_t close { npos }; // where its end text starts; npos when self-closing or not ended in the item

        // Its content, from its start tag to its end text; nothing when there is none.
        std::optional<std::string_view> content(std::string_view document) const;
    };

    // One reader for the items of one document, read in document order (so that the searches
    // for the fields' end texts go forward only).
    explicit FeedItemElements(std::string_view document);

    // Reads the item whose start tag begins at start and which ends at end (or before),
    // forgetting the item read before.
    void read(size_t start, size_t end);

    // The first element of the field's name that belongs to the item; null when there is none.
    const Element* first(Field) const;
    // Every element of the field's name that belongs to the item, in document order.
    std::vector<Element> all(Field) const;
    // The item's own start tag ("<item iid='7'>"); empty when it has none before its end.
    std::string_view startTag() const { return m_startTag; }
    // Bytes the last read went over.
    size_t scanned() const { return m_scanned; }

private:
    struct Candidate
    {
        Element element;
        size_t depth; // open elements of the item around it
    };

    void add(Field, const Element&, size_t depth);
    // The open elements from depth on were closed: what lay inside them is theirs.
    void closeFrom(size_t depth);

    std::string_view m_document;
    std::array<TextFinder, size_t(Field::Count)> m_closings;
    std::array<std::vector<Candidate>, size_t(Field::Count)> m_candidates;
    std::vector<std::string_view> m_open; // the item's open elements, outermost first
    std::string_view m_startTag;
    size_t m_scanned { 0 };
};
