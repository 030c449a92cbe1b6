/*
 * Reads feed items out of text by plain substring search rather than parsing: a Reader holds the
 * text and one Finder per opening or closing text, and read() walks the items in order. For each
 * item it first settles the displayed text (the title, or else the description, or for Atom the
 * summary or content). It then gathers the link, identifier, note and extra, builds a TeskItem and
 * hands it to the document. Each item's fields are looked for from its start onward, and the
 * Finders' remembered answers keep repeated searches for absent fields cheap. TeskFood documents
 * add a purge request, iid attributes, note and extra elements and an icon override.
 */
#include "net/TeskFoodReader.h"

#include <memory>
#include <optional>
#include <string>

#include "docs/DecodeText.h"
#include "docs/KeywordList.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "docs/TileView.h"
#include "text/TextHelpers.h"

namespace {

constexpr size_t npos = std::string_view::npos;

// A search for one pattern that remembers its last answer: searching again from a later
// position reuses it while it still lies ahead. Every field is looked for once per item, so
// without this a document whose items lack a field would be searched to its end per item.
class Finder
{
public:
    Finder(std::string_view text, std::string_view pattern)
        : m_text(text)
        , m_pattern(pattern)
    { }

    // Returns the first occurrence of the pattern at or after from, or npos.
    size_t find(size_t from)
    {
        // The cached answer still holds when from is not before the last search's start and the
        // last answer is either none (nothing after m_from means nothing after from) or at or
        // after from. Example: a search from 10 found 50; a search from 30 returns 50 without
        // scanning, while a search from 60 or from 5 scans again.
        if (m_searched && from >= m_from && (m_found == npos || m_found >= from))
            return m_found;
        m_searched = true;
        m_from = from;
        m_found = m_text.find(m_pattern, from);
        return m_found;
    }

    size_t length() const { return m_pattern.size(); }

private:
    std::string_view m_text;
    std::string_view m_pattern;
    bool m_searched { false };
    // Start and result of the last real search, meaningful only once m_searched is set.
    size_t m_from { 0 };
    size_t m_found { npos };
};

// An element's opening and closing texts.
struct Element
{
    Element(std::string_view text, std::string_view opening, std::string_view closing)
        : open(text, opening)
        , close(text, closing)
    { }
    Finder open;
    Finder close;
};

// Markup cleaning (tags removed, character data unwrapped, entities decoded) and single-line
// white space collapsing; an empty result counts as absent.
std::optional<std::string> cleaned(std::string_view content)
{
    std::string text(content);
    decodeText(text);
    collapseWhitespace(text, LineMode::SingleLine);
    if (text.empty())
        return std::nullopt;
    return text;
}

// Like cleaned but only collapses white space, leaving markup and entities as they stand; used for
// the iid attribute value.
std::optional<std::string> collapsed(std::string_view content)
{
    std::string text(content);
    collapseWhitespace(text, LineMode::SingleLine);
    if (text.empty())
        return std::nullopt;
    return text;
}

// Restores the keyword matcher when the item is filled.
class KeywordPause
{
public:
    // keywords() may give null, and then the pause does nothing; otherwise the matcher's current
    // state is saved and it is switched off while the item's setters run.
    explicit KeywordPause(TeskDocument& document)
        : m_keywords(document.keywords())
    {
        if (m_keywords) {
            m_wasEnabled = m_keywords->enabled();
            m_keywords->setEnabled(false);
        }
    }
    // Puts back the saved state rather than forcing the matcher on, so a matcher that was off
    // stays off.
    ~KeywordPause()
    {
        if (m_keywords)
            m_keywords->setEnabled(m_wasEnabled);
    }

private:
    KeywordList* m_keywords;
    bool m_wasEnabled { false };
};

class Reader
{
public:
    Reader(TeskDocument& document, std::string_view text)
        : m_document(document)
        , m_text(text)
    { }

    void read();

private:
    // Stop ends the whole read, Absent lets the item fall back to another element, Content means
    // the text was found.
    enum class Found { Content, Absent, Stop };

    // The content of an element inside [start, end): from the first ">" after its opening
    // text to its closing text. An opening tag ending in "/>" counts as absent.
    std::optional<std::string_view> content(Element&, size_t start, size_t end);
    // The title's own rules: a missing ">" or closing text stops the whole document.
    Found title(size_t start, size_t end, std::string_view& title);
    std::optional<std::string> identifierAttribute(size_t start, size_t end);
    std::optional<std::string> atomLink(size_t start, size_t end);

    TeskDocument& m_document;
    std::string_view m_text;
    bool m_atom { false };
    // These Finders keep views of m_text, so m_text must stay declared before them: members
    // initialize in declaration order, and moving it below would hand them an uninitialized view.
    Element m_item { m_text, "<item", "</item" };
    Element m_entry { m_text, "<entry", "</entry" };
    Element m_title { m_text, "<title", "</title" };
    Element m_description { m_text, "<description", "</description" };
    Element m_link { m_text, "<link", "</link" };
    Element m_note { m_text, "<note", "</note" };
    Element m_extra { m_text, "<extra", "</extra" };
    Element m_id { m_text, "<id", "</id" };
    Element m_summary { m_text, "<summary", "</summary" };
    Element m_content { m_text, "<content", "</content" };
    Finder m_iid { m_text, "iid=" };
    Finder m_linkTag { m_text, "<link" };
};

std::optional<std::string_view> Reader::content(Element& element, size_t start, size_t end)
{
    // An opening text past the item's end counts as absent for this item, and the Finder keeps
    // that answer for later items.
    const size_t open = element.open.find(start);
    if (open == npos || open >= end)
        return std::nullopt;
    const size_t tagEnd = m_text.find('>', open + element.open.length());
    // A '>' right after a '/' marks a self-closing tag such as <link href="x"/>, which has no
    // content.
    if (tagEnd == npos || tagEnd >= end || m_text[tagEnd - 1] == '/')
        return std::nullopt;
    const size_t close = element.close.find(tagEnd + 1);
    if (close == npos || close >= end)
        return std::nullopt;
    return m_text.substr(tagEnd + 1, close - tagEnd - 1);
}

Reader::Found Reader::title(size_t start, size_t end, std::string_view& title)
{
    // Unlike content, an opening text past end is not rejected here; it ends as Absent below
    // because its closing text then also lies past end.
    const size_t open = m_title.open.find(start);
    if (open == npos)
        return Found::Absent;
    const size_t tagEnd = m_text.find('>', open + m_title.open.length());
    // With no '>' or closing text anywhere in the rest of the text, no later item can have a title
    // either, so the caller stops reading.
    if (tagEnd == npos)
        return Found::Stop;
    if (m_text[tagEnd - 1] == '/')
        return Found::Absent;
    const size_t close = m_title.close.find(tagEnd + 1);
    if (close == npos)
        return Found::Stop;
    // An empty title, as in <title></title> where close is tagEnd + 1, is Absent so the
    // description is used instead.
    if (close >= end || close - tagEnd - 1 < 1)
        return Found::Absent;
    title = m_text.substr(tagEnd + 1, close - tagEnd - 1);
    return Found::Content;
}

// iid=value, iid="value" or iid='value': a quoted value needs its closing quote inside the
// item; an unquoted one ends at the next blank or ">".
std::optional<std::string> Reader::identifierAttribute(size_t start, size_t end)
{
    const size_t position = m_iid.find(start);
    if (position == npos || position >= end)
        return std::nullopt;
    // value is the first byte after "iid="; an attribute at the very end of the text has no value.
    size_t value = position + m_iid.length();
    if (value >= m_text.size())
        return std::nullopt;
    const char quote = m_text[value];
    // For iid="a b" the value is a b; for iid=a7> it is a7.
    if (quote == '"' || quote == '\'') {
        const size_t closing = m_text.find(quote, value + 1);
        if (closing == npos || closing >= end)
            return std::nullopt;
        return collapsed(m_text.substr(value + 1, closing - value - 1));
    }
    size_t stop = value;
    // An unquoted value is not cut at end; only a blank, a '>' or the end of the text stops it.
    while (stop < m_text.size() && !isBlankByte(m_text[stop]) && m_text[stop] != '>')
        ++stop;
    return collapsed(m_text.substr(value, stop - value));
}

// The href of the first <link> whose rel is absent or "alternate".
std::optional<std::string> Reader::atomLink(size_t start, size_t end)
{
    // Finds name as a whole attribute inside one tag: preceded by a blank, then optional blanks,
    // '=', optional blanks and a quoted or bare value. Example: in <link rel = 'alternate'
    // href=x/> rel gives alternate and href gives x.
    auto attribute = [](std::string_view tag, std::string_view name) -> std::optional<std::string_view> {
        size_t position = 0;
        while ((position = tag.find(name, position)) != npos) {
            const bool wordStart = position > 0 && isBlankByte(tag[position - 1]);
            size_t cursor = position + name.size();
            // position moves past this match before any continue, so a name met inside another
            // word, such as rel inside prel, is skipped and the search goes on.
            position = cursor;
            if (!wordStart)
                continue;
            while (cursor < tag.size() && isBlankByte(tag[cursor]))
                ++cursor;
            if (cursor >= tag.size() || tag[cursor] != '=')
                continue;
            ++cursor;
            while (cursor < tag.size() && isBlankByte(tag[cursor]))
                ++cursor;
            if (cursor >= tag.size())
                return std::nullopt;
            const char quote = tag[cursor];
            if (quote == '"' || quote == '\'') {
                const size_t closing = tag.find(quote, cursor + 1);
                if (closing == npos)
                    return std::nullopt;
                return tag.substr(cursor + 1, closing - cursor - 1);
            }
            size_t stop = cursor;
            while (stop < tag.size() && !isBlankByte(tag[stop]) && tag[stop] != '/' && tag[stop] != '>')
                ++stop;
            return tag.substr(cursor, stop - cursor);
        }
        return std::nullopt;
    };

    size_t from = start;
    for (;;) {
        const size_t open = m_linkTag.find(from);
        if (open == npos || open >= end)
            return std::nullopt;
        // The next search starts one byte past this tag, so a skipped link tag is never found
        // again.
        from = open + 1;
        const size_t afterName = open + m_linkTag.length();
        if (afterName < m_text.size() && !isBlankByte(m_text[afterName]) && m_text[afterName] != '/'
            && m_text[afterName] != '>')
            continue; // another element whose name starts with "link"
        const size_t tagEnd = m_text.find('>', afterName);
        // A link tag whose '>' lies past the item ends the search: no later link in this item is
        // tried.
        if (tagEnd == npos || tagEnd >= end)
            return std::nullopt;
        const std::string_view tag = m_text.substr(open, tagEnd - open);
        std::optional<std::string_view> rel = attribute(tag, "rel");
        // A link with any relation other than alternate is passed over; one without rel is taken.
        if (rel && *rel != "alternate")
            continue;
        // A link tag without href is passed over as well; the href text goes through cleaned, so
        // its entities are decoded.
        if (std::optional<std::string_view> href = attribute(tag, "href"))
            return cleaned(*href);
    }
}

void Reader::read()
{
    const size_t n = m_text.size();
    if (n == 0)
        return;
    // A TeskFood document is recognized by its root tag anywhere in the text; only such documents
    // get a purge, the TeskFood fields and the icon override.
    const bool teskFood = m_text.find("<teskfood>") != npos;
    if (teskFood) {
        const size_t purge = m_text.find("<purge>");
        // A purge needs both tags, the closing one after the opening one; what lies between them
        // is not read.
        if (purge != npos && m_text.find("</purge>", purge) != npos)
            m_document.requestPurge(ItemRemoval::KeepRemoved);
    }
    // Atom documents name their items "entry".
    m_atom = m_text.find("<item") == npos && m_text.find("<entry") != npos;
    // Chosen once for the whole document; the other item Element is never searched.
    Element& item = m_atom ? m_entry : m_item;

    size_t p = 0;
    int passes = 0;
    int output = 0;
    // passes counts delivered items and items skipped for a missing fallback, and maxPasses caps
    // them.
    while (p < n && passes < TeskFoodReader::maxPasses) {
        const size_t s = item.open.find(p);
        if (s == npos)
            break;
        // The closing text is searched from s, so e is the first closing after this item's
        // opening; the fields are then looked for inside [s, e).
        const size_t e = item.close.find(s);
        if (e == npos)
            break;

        // Pass 1: the text, from the title or else from the description.
        std::optional<std::string> description;
        std::string_view titleText;
        const Found found = title(s, e, titleText);
        // A title whose '>' or closing text is missing from the rest of the text ends the read;
        // the items before it are already added.
        if (found == Found::Stop)
            break;
        // The title counts only if it still has text after markup removal and white space
        // collapsing; a title of only blanks falls back like a missing one.
        bool titleUsable = found == Found::Content && cleaned(titleText).has_value();
        if (titleUsable) {
            if (m_atom) {
                std::optional<std::string_view> summary = content(m_summary, s, e);
                if (!summary)
                    summary = content(m_content, s, e);
                if (summary)
                    description = cleaned(*summary);
            } else if (std::optional<std::string_view> text = content(m_description, s, e)) {
                description = cleaned(*text);
            }
        } else {
            // Without a usable title the item's text comes from its description, or for Atom from
            // summary when the item has one and from content otherwise.
            Element& fallback = m_atom ? (content(m_summary, s, e) ? m_summary : m_content) : m_description;
            // This search is not bounded by e; a fallback found only in a later item is rejected
            // below by close < e.
            const size_t open = fallback.open.find(s);
            const size_t tagEnd = open == npos ? npos : m_text.find('>', open + fallback.open.length());
            const size_t close = tagEnd == npos ? npos : fallback.close.find(tagEnd + 1);
            // A fallback with no '>' or closing text after it counts as a pass and moves on one
            // byte, skipping the item.
            if (close == npos) {
                ++passes;
                p = s + 1;
                continue;
            }
            // Fallback text is used only when it is non-empty, ends before e and does not come
            // from a self-closing tag.
            if (close - tagEnd - 1 >= 1 && close < e && m_text[tagEnd - 1] != '/')
                titleText = m_text.substr(tagEnd + 1, close - tagEnd - 1);
            else
                titleText = {};
            // An item with no text at all is skipped without counting a pass; p = s + 1 lets the
            // next search find the following item.
            if (titleText.empty() || !cleaned(titleText)) {
                p = s + 1;
                continue;
            }
        }

        // Pass 2: the other fields.
        std::optional<std::string> link;
        // Atom links are taken from href attributes; RSS and TeskFood links are element content.
        if (m_atom)
            link = atomLink(s, e);
        else if (std::optional<std::string_view> text = content(m_link, s, e))
            link = cleaned(*text);
        std::optional<std::string> identifier;
        if (m_atom) {
            if (std::optional<std::string_view> text = content(m_id, s, e))
                identifier = cleaned(*text);
        }
        // When the description became the text shown, it is not also used as the note.
        std::optional<std::string> note = titleUsable ? description : std::nullopt;
        std::optional<std::string> extra;
        if (teskFood) {
            // A TeskFood <note> wins over the description; an empty note leaves the field absent.
            if (std::optional<std::string_view> text = content(m_note, s, e))
                note = cleaned(*text);
            // In TeskFood documents an iid attribute anywhere in the item replaces any Atom <id>
            // value.
            if (std::optional<std::string> attribute = identifierAttribute(s, e))
                identifier = attribute;
            if (std::optional<std::string_view> text = content(m_extra, s, e))
                extra = cleaned(*text);
        }

        // Pass 3: the item, delivered by this refresh.
        p = e;
        auto delivered = std::make_unique<TeskItem>(m_document);
        {
            // The pause ends at this block's close, so the keyword matcher is back to its saved
            // state before addItem runs.
            KeywordPause pause(m_document);
            delivered->setFresh(true);
            // The raw text between the tags goes to setTitle; cleaned above only tested that it
            // has text.
            delivered->setTitle(titleText);
            delivered->setLink(link.value_or(std::string()));
            if (identifier)
                delivered->setIid(*identifier);
            if (note)
                delivered->setNote(*note);
            if (extra)
                delivered->setExtra(*extra);
        }
        // output is 0 for the first delivered item, 1 for the second and so on, so items reach
        // addItem with positions in document order.
        m_document.addItem(std::move(delivered), output);
        ++output;
        ++passes;
        ++p;
    }

    if (teskFood) {
        // The icon is looked for once in the whole text, outside the items; the first <ticon
        // counts.
        const size_t open = m_text.find("<ticon");
        const size_t tagEnd = open == npos ? npos : m_text.find('>', open);
        const size_t close = tagEnd == npos ? npos : m_text.find("</ticon", tagEnd);
        // close > tagEnd + 1 requires at least one byte of content; an empty or missing icon
        // clears the override for slot A.
        if (close != npos && close > tagEnd + 1)
            m_document.setIconOverride(IconSlotId::A, m_text.substr(tagEnd + 1, close - tagEnd - 1));
        else
            m_document.setIconOverride(IconSlotId::A, std::nullopt);
    }
}

}

void TeskFoodReader::read(TeskDocument& document, std::string_view text)
{
    // A fresh Reader per call, so Finder caches never carry over between documents.
    Reader(document, text).read();
}
