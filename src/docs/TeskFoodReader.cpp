#include "docs/TeskFoodReader.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "docs/FeedItemElements.h"
#include "docs/KeywordList.h"
#include "docs/TeskDocument.h"
#include "docs/TeskItem.h"
#include "docs/TileView.h"
#include "docs/XmlBase.h"
#include "markup/DecodeText.h"
#include "net/UrlReference.h"
#include "text/DocumentEncoding.h"
#include "text/TextFinder.h"
#include "text/TextHelpers.h"
#include "text/Utf8Converter.h"

namespace {

constexpr size_t npos = std::string_view::npos;
using Field = FeedItemElements::Field;

// An element's opening and closing texts, searched in the whole document.
struct Element
{
    Element(std::string_view text, std::string_view opening, std::string_view closing)
        : open(text, opening)
        , close(text, closing)
    { }
    TextFinder open;
    TextFinder close;
};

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
    explicit KeywordPause(TeskDocument& document)
        : m_keywords(document.alertRules().keywords())
    {
        if (m_keywords) {
            m_wasEnabled = m_keywords->enabled();
            m_keywords->setEnabled(false);
        }
    }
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
    Reader(TeskDocument& document, std::string_view text, std::string_view address,
        const std::atomic<bool>* abortFlag)
        : m_document(document)
        , m_text(text)
        , m_address(address)
        , m_abortFlag(abortFlag)
    { }

    FeedReading read();

private:
    // What an item gives, pass by pass.
    struct ItemFields
    {
        // The item's text, cleaned once.
        std::optional<std::string> title;
        bool titleUsable { false };
        std::optional<std::string> description;
        std::optional<std::string> link;
        std::optional<std::string> identifier;
        std::optional<std::string> note;
        std::optional<std::string> extra;
    };

    // Pass 1: the item's text, from the title or else from the description. False when it has
    // none; then countsAsPass says whether it still counts as a pass.
    bool readText(const FeedItemElements&, size_t start, ItemFields&, bool& countsAsPass);
    // Pass 2: the other fields of the item that runs from start to end.
    void readOtherFields(const FeedItemElements&, size_t start, size_t end, bool teskFood, ItemFields&);
    // Pass 3: the item, delivered by this refresh at the output position.
    void deliver(ItemFields&, int output);
    // A TeskFood document's <ticon> overrides the icon; without one the override goes.
    void readIconOverride();

    // Markup cleaning (tags removed, character data unwrapped, entities decoded) and single-line
    // white space collapsing; an empty result counts as absent.
    std::optional<std::string> cleaned(std::string_view content);
    // The content of the item's own element of that name, when it has at least one byte.
    std::optional<std::string_view> content(const FeedItemElements&, Field);
    // The same, empty or not.
    std::optional<std::string_view> anyContent(const FeedItemElements&, Field);
    std::optional<std::string> cleanedContent(const FeedItemElements&, Field);
    // The first "<title" from start has no ">" or no end text after it: the document was cut
    // inside a title, and reading stops there.
    bool titleCut(size_t start);
    // Whether the document lacks a complete element of this kind from start on.
    bool missingFrom(Element&, TextFinder& tagEnd, size_t start);
    std::optional<std::string> identifierAttribute(size_t start, size_t end);
    std::optional<std::string> atomLink(const FeedItemElements&);
    std::optional<std::string> guidLink(const FeedItemElements&);
    // A relative reference resolved against the item's base.
    std::string resolved(std::string_view reference, const FeedItemElements&);
    bool aborted() const { return m_abortFlag && m_abortFlag->load(std::memory_order_relaxed); }
    size_t findOutsideCharacterData(TextFinder&, size_t from);

    TeskDocument& m_document;
    std::string_view m_text;
    std::string_view m_address;
    const std::atomic<bool>* m_abortFlag;
    bool m_atom { false };
    // RSS's own fallbacks (guid as link, content:encoded as text) are not TeskFood's.
    bool m_rss { false };
    size_t m_firstItem { npos };
    std::optional<std::string> m_documentBase;
    size_t m_work { 0 };
    Element m_item { m_text, "<item", "</item" };
    Element m_entry { m_text, "<entry", "</entry" };
    Element m_title { m_text, "<title", "</title" };
    TextFinder m_titleTagEnd { m_text, ">" };
    Element m_description { m_text, "<description", "</description" };
    TextFinder m_descriptionTagEnd { m_text, ">" };
    Element m_summary { m_text, "<summary", "</summary" };
    TextFinder m_summaryTagEnd { m_text, ">" };
    Element m_content { m_text, "<content", "</content" };
    TextFinder m_contentTagEnd { m_text, ">" };
    FeedItemElements m_own { m_text };
    TextFinder m_iid { m_text, "iid=" };
    TextFinder m_cdataOpen { m_text, "<![CDATA[" };
    TextFinder m_cdataClose { m_text, "]]>" };
};

// The first occurrence at or after from that lies outside character data sections: an item's
// description that quotes "<item>" or "</item>" in one neither ends its item nor starts another.
size_t Reader::findOutsideCharacterData(TextFinder& finder, size_t from)
{
    for (;;) {
        const size_t found = finder.find(from);
        const size_t section = m_cdataOpen.find(from);
        if (found == npos || section == npos || found < section)
            return found;
        const size_t sectionEnd = m_cdataClose.find(section + 9);
        if (sectionEnd == npos)
            return found;
        from = sectionEnd + 3;
    }
}

std::optional<std::string> Reader::cleaned(std::string_view content)
{
    m_work += content.size();
    std::string text(content);
    decodeText(text);
    collapseWhitespace(text, LineMode::SingleLine);
    if (text.empty())
        return std::nullopt;
    return text;
}

std::optional<std::string_view> Reader::content(const FeedItemElements& own, Field field)
{
    const FeedItemElements::Element* element = own.first(field);
    if (!element)
        return std::nullopt;
    std::optional<std::string_view> text = element->content(m_text);
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

std::optional<std::string_view> Reader::anyContent(const FeedItemElements& own, Field field)
{
    const FeedItemElements::Element* element = own.first(field);
    return element ? element->content(m_text) : std::nullopt;
}

std::optional<std::string> Reader::cleanedContent(const FeedItemElements& own, Field field)
{
    std::optional<std::string_view> text = content(own, field);
    return text ? cleaned(*text) : std::nullopt;
}

bool Reader::titleCut(size_t start)
{
    const size_t open = m_title.open.find(start);
    if (open == npos)
        return false;
    const size_t tagEnd = m_titleTagEnd.find(open + m_title.open.length());
    if (tagEnd == npos)
        return true;
    return m_text[tagEnd - 1] != '/' && m_title.close.find(tagEnd + 1) == npos;
}

bool Reader::missingFrom(Element& element, TextFinder& tagEnd, size_t start)
{
    const size_t open = element.open.find(start);
    const size_t end = open == npos ? npos : tagEnd.find(open + element.open.length());
    return end == npos || element.close.find(end + 1) == npos;
}

// iid=value, iid="value" or iid='value': a quoted value needs its closing quote inside the
// item; an unquoted one ends at the next blank or ">".
std::optional<std::string> Reader::identifierAttribute(size_t start, size_t end)
{
    const size_t position = m_iid.find(start);
    if (position == npos || position >= end)
        return std::nullopt;
    size_t value = position + m_iid.length();
    if (value >= m_text.size())
        return std::nullopt;
    const char quote = m_text[value];
    if (quote == '"' || quote == '\'') {
        const size_t closing = m_text.substr(0, end).find(quote, value + 1);
        m_work += (closing == npos ? end : closing) - value;
        if (closing == npos)
            return std::nullopt;
        return collapsed(m_text.substr(value + 1, closing - value - 1));
    }
    size_t stop = value;
    while (stop < m_text.size() && !isBlankByte(m_text[stop]) && m_text[stop] != '>')
        ++stop;
    m_work += stop - value;
    return collapsed(m_text.substr(value, stop - value));
}

// The href of the entry's first own <link> whose rel is absent or "alternate".
std::optional<std::string> Reader::atomLink(const FeedItemElements& own)
{
    for (const FeedItemElements::Element& link : own.all(Field::Link)) {
        const std::string_view tag = link.tag.text(m_text);
        std::optional<std::string_view> rel = tagAttribute(tag, "rel");
        if (rel && *rel != "alternate")
            continue;
        if (std::optional<std::string_view> href = tagAttribute(tag, "href"))
            return cleaned(*href);
    }
    return std::nullopt;
}

// An RSS guid is a permanent link unless it says otherwise; only a web address serves as one.
std::optional<std::string> Reader::guidLink(const FeedItemElements& own)
{
    const FeedItemElements::Element* guid = own.first(Field::Guid);
    if (!guid)
        return std::nullopt;
    std::optional<std::string_view> permanent = tagAttribute(guid->tag.text(m_text), "isPermaLink");
    if (permanent && lowerCased(*permanent) == "false")
        return std::nullopt;
    std::optional<std::string> address = cleanedContent(own, Field::Guid);
    if (!address)
        return std::nullopt;
    const std::string scheme = lowerCased(std::string_view(*address).substr(0, 8));
    if (!scheme.starts_with("http://") && !scheme.starts_with("https://"))
        return std::nullopt;
    return address;
}

std::string Reader::resolved(std::string_view reference, const FeedItemElements& own)
{
    if (reference.empty() || hasScheme(reference))
        return std::string(reference);
    // The feed's base is read once, up to its first item (items are siblings in one channel).
    if (!m_documentBase)
        m_documentBase = xmlBaseAt(m_text, m_firstItem, m_address);
    return resolveReference(xmlBaseInside(own.startTag(), *m_documentBase), reference);
}

FeedReading Reader::read()
{
    FeedReading reading;
    const size_t n = m_text.size();
    if (n == 0)
        return reading;
    const bool teskFood = m_text.find("<teskfood>") != npos;
    if (teskFood) {
        const size_t purge = m_text.find("<purge>");
        if (purge != npos && m_text.find("</purge>", purge) != npos)
            m_document.requestPurge(ItemRemoval::KeepRemoved);
    }
    // Atom documents name their items "entry".
    m_atom = m_text.find("<item") == npos && m_text.find("<entry") != npos;
    m_rss = !m_atom && !teskFood;
    Element& item = m_atom ? m_entry : m_item;

    size_t p = 0;
    int passes = 0;
    int output = 0;
    while (p < n && passes < TeskFoodReader::maxPasses) {
        if (aborted()) {
            reading.aborted = true;
            break;
        }
        const size_t s = findOutsideCharacterData(item.open, p);
        if (s == npos)
            break;
        const size_t e = findOutsideCharacterData(item.close, s);
        if (e == npos)
            break;
        if (m_firstItem == npos)
            m_firstItem = s;
        // The item's own elements end where the next item starts, if that comes first: an item
        // left open, or nested in this one, is looked at once, as itself.
        const size_t nextItem = findOutsideCharacterData(item.open, s + 1);
        FeedItemElements& own = m_own;
        own.read(s, std::min(e, nextItem));
        m_work += own.scanned();
        if (titleCut(s))
            break;

        ItemFields fields;
        bool countsAsPass = false;
        if (!readText(own, s, fields, countsAsPass)) {
            if (countsAsPass)
                ++passes;
            p = s + 1;
            continue;
        }
        readOtherFields(own, s, e, teskFood, fields);
        deliver(fields, output);
        ++output;
        ++passes;
        // An item left open ends where the next one starts, and that one is read next.
        p = nextItem < e ? nextItem : e + 1;
    }
    reading.items = output;
    reading.work = m_work;
    if (teskFood && !reading.aborted)
        readIconOverride();
    return reading;
}

bool Reader::readText(const FeedItemElements& own, size_t s, ItemFields& fields, bool& countsAsPass)
{
    std::optional<std::string_view> titleText = content(own, Field::Title);
    fields.title = titleText ? cleaned(*titleText) : std::nullopt;
    fields.titleUsable = fields.title.has_value();
    if (fields.titleUsable) {
        if (m_atom) {
            std::optional<std::string_view> summary = anyContent(own, Field::Summary);
            if (!summary)
                summary = anyContent(own, Field::Content);
            if (summary)
                fields.description = cleaned(*summary);
        } else {
            fields.description = cleanedContent(own, Field::Description);
            // Feeds that put the whole article in content:encoded may leave the description out.
            if (!fields.description && m_rss)
                fields.description = cleanedContent(own, Field::Encoded);
        }
        return true;
    }
    const bool summarised = m_atom && anyContent(own, Field::Summary).has_value();
    const Field fallback = !m_atom ? Field::Description : summarised ? Field::Summary : Field::Content;
    titleText = content(own, fallback);
    if (titleText && (fields.title = cleaned(*titleText)))
        return true;
    titleText = m_rss ? content(own, Field::Encoded) : std::nullopt;
    if (titleText && (fields.title = cleaned(*titleText)))
        return true;
    // An item whose description is missing from the rest of the document counts as a pass;
    // one whose description is empty or not its own does not.
    countsAsPass = fallback == Field::Description ? missingFrom(m_description, m_descriptionTagEnd, s)
        : fallback == Field::Summary              ? missingFrom(m_summary, m_summaryTagEnd, s)
                                                  : missingFrom(m_content, m_contentTagEnd, s);
    return false;
}

void Reader::readOtherFields(
    const FeedItemElements& own, size_t s, size_t e, bool teskFood, ItemFields& fields)
{
    fields.link = m_atom ? atomLink(own) : cleanedContent(own, Field::Link);
    if (!fields.link && m_rss)
        fields.link = guidLink(own);
    if (fields.link)
        fields.link = resolved(*fields.link, own);
    if (m_atom) {
        if ((fields.identifier = cleanedContent(own, Field::Id)))
            fields.identifier = resolved(*fields.identifier, own);
    }
    fields.note = fields.titleUsable ? fields.description : std::nullopt;
    if (teskFood) {
        // A note present but empty removes the description's.
        if (std::optional<std::string_view> text = anyContent(own, Field::Note))
            fields.note = cleaned(*text);
        if (std::optional<std::string> attribute = identifierAttribute(s, e))
            fields.identifier = attribute;
        fields.extra = cleanedContent(own, Field::Extra);
    }
}

void Reader::deliver(ItemFields& fields, int output)
{
    auto delivered = std::make_unique<TeskItem>(m_document);
    {
        KeywordPause pause(m_document);
        delivered->setFresh(true);
        delivered->setCleanedTitle(*fields.title);
        if (fields.identifier)
            delivered->setIid(*fields.identifier);
        delivered->setDeliveredTexts(fields.link.value_or(std::string()), fields.note, fields.extra);
    }
    m_document.addItem(std::move(delivered), output);
}

void Reader::readIconOverride()
{
    const size_t open = m_text.find("<ticon");
    const size_t tagEnd = open == npos ? npos : m_text.find('>', open);
    const size_t close = tagEnd == npos ? npos : m_text.find("</ticon", tagEnd);
    if (close != npos && close > tagEnd + 1)
        m_document.pictures().setIconOverride(IconSlotId::A, m_text.substr(tagEnd + 1, close - tagEnd - 1));
    else
        m_document.pictures().setIconOverride(IconSlotId::A, std::nullopt);
}
}

FeedReading TeskFoodReader::read(TeskDocument& document, std::string_view bytes, const FeedOrigin& origin,
    const std::atomic<bool>* abortFlag)
{
    if (abortFlag && *abortFlag)
        return FeedReading { true };
    const DocumentEncoding encoding = documentEncoding(bytes, origin.charset);
    std::string converted;
    std::string_view text
        = Utf8Converter::toUtf8(bytes.substr(encoding.byteOrderMark), encoding.name, converted);
    // The document ends at its first zero character, as a script's text ends at its first zero.
    text = text.substr(0, text.find('\0'));
    return Reader(document, text, origin.address, abortFlag).read();
}
