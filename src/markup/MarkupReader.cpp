#include "markup/MarkupReader.h"

#include "markup/MarkupHandler.h"
#include "text/TextBuffer.h"

#include <cstring>
#include <string_view>

namespace {

constexpr size_t none = std::string_view::npos;
constexpr std::string_view sectionStart = "<![CDATA[";
constexpr std::string_view sectionEnd = "]]>";

// One reading of a buffer: the place reached, the text not yet delivered, and the searches
// remembered so far.
class MarkupScan
{
public:
    MarkupScan(TextBuffer& buffer, MarkupHandler& handler)
        : m_bytes(buffer.data())
        , m_text(m_bytes, static_cast<size_t>(buffer.length()))
        , m_handler(handler)
    { }
    // Tags only: the bytes are never written, so a constant text is read in place.
    MarkupScan(std::string_view text, MarkupHandler& handler)
        : m_bytes(const_cast<char*>(text.data()))
        , m_text(text)
        , m_handler(handler)
        , m_tagsOnly(true)
    { }

    void run();

private:
    enum class Kind { Start, End, Declaration };
    // What reading the markup at a "<" came to: reading goes on after it, it is read as a tag,
    // or the text ended there.
    enum class Outcome { Next, Tag, Ended };

    Outcome readDeclaration(size_t lt);
    Outcome skipComment(size_t lt);
    Outcome readSections(size_t lt);
    Outcome readTag(size_t lt, Kind kind);
    // Moves the text from..to - 1 behind the pending text.
    void keep(size_t from, size_t to)
    {
        if (m_pendingEnd != from && !m_tagsOnly)
            std::memmove(m_bytes + m_pendingEnd, m_bytes + from, to - from);
        m_pendingEnd += to - from;
    }

    char* m_bytes;
    const std::string_view m_text;
    MarkupHandler& m_handler;
    // Texts are neither joined nor handed over; tags come exactly as a full reading gives them,
    // as joining only ever writes below the place reached.
    const bool m_tagsOnly { false };
    size_t m_read { 0 }; // where reading goes on
    size_t m_pendingStart { 0 }; // the text not yet delivered is m_pendingStart..m_pendingEnd - 1;
    size_t m_pendingEnd { 0 }; // it lies below m_read once a comment was cut out of it
    // Remembered searches, so that a long text does not search the rest of the buffer at
    // every "<!" (a search that found nothing finds nothing later either).
    size_t m_sectionMark { 0 };
    bool m_sectionMarkSearched { false };
    bool m_commentEndMissing { false };
};

void MarkupScan::run()
{
    const size_t length = m_text.size();
    while (m_read < length) {
        const void* found = std::memchr(m_bytes + m_read, '<', length - m_read);
        if (!found)
            break; // text after the last tag is never delivered
        const size_t lt = static_cast<size_t>(static_cast<const char*>(found) - m_bytes);
        keep(m_read, lt);

        Kind kind = Kind::Start;
        Outcome outcome = Outcome::Tag;
        const std::string_view rest = m_text.substr(lt + 1);
        if (rest.starts_with('!')) {
            kind = Kind::Declaration;
            outcome = readDeclaration(lt);
        } else if (rest.starts_with('/')) {
            kind = Kind::End;
        }
        if (outcome == Outcome::Tag)
            outcome = readTag(lt, kind);
        if (outcome == Outcome::Ended)
            return;
    }
}

MarkupScan::Outcome MarkupScan::readDeclaration(size_t lt)
{
    const std::string_view rest = m_text.substr(lt + 1);
    if (rest.starts_with("!--") && !m_commentEndMissing)
        return skipComment(lt);
    if (rest.starts_with("!["))
        return readSections(lt);
    return Outcome::Tag;
}

MarkupScan::Outcome MarkupScan::skipComment(size_t lt)
{
    size_t end = m_text.find("-->", lt + 3);
    if (end == none) {
        m_commentEndMissing = true;
        return Outcome::Tag;
    }
    m_read = end + 3;
    return Outcome::Next; // the text before and after the comment stays one piece
}

MarkupScan::Outcome MarkupScan::readSections(size_t lt)
{
    if (!m_sectionMarkSearched || (m_sectionMark != none && m_sectionMark < lt + 3)) {
        m_sectionMark = m_text.find("CDATA[", lt + 3);
        m_sectionMarkSearched = true;
    }
    if (m_sectionMark == none)
        return Outcome::Tag;
    // The section's content starts where "<![CDATA[" would end; the pending text before it is
    // dropped.
    const size_t length = m_text.size();
    const size_t contentStart = lt + sectionStart.size();
    size_t end = m_text.find(sectionEnd, contentStart);
    if (end == none) {
        if (!m_tagsOnly)
            m_handler.onText({ m_bytes + contentStart, length - contentStart });
        return Outcome::Ended;
    }
    // Sections that follow directly are joined in place: a value holding "]]>" is written as
    // two sections.
    size_t contentEnd = end;
    size_t next = end + sectionEnd.size();
    while (m_text.substr(next).starts_with(sectionStart)) {
        size_t from = next + sectionStart.size();
        size_t to = m_text.find(sectionEnd, from);
        if (to == none)
            break;
        if (!m_tagsOnly)
            std::memmove(m_bytes + contentEnd, m_bytes + from, to - from);
        contentEnd += to - from;
        next = to + sectionEnd.size();
    }
    if (!m_tagsOnly)
        m_handler.onText({ m_bytes + contentStart, contentEnd - contentStart });
    m_read = m_pendingStart = m_pendingEnd = next;
    return Outcome::Next;
}

MarkupScan::Outcome MarkupScan::readTag(size_t lt, Kind kind)
{
    // Tags are short: a plain loop finds their end sooner than memchr.
    const size_t length = m_text.size();
    const char* bytes = m_bytes;
    size_t gt = lt + 1;
    while (gt < length && bytes[gt] != '>')
        ++gt;
    if (gt == length) {
        if (!m_tagsOnly)
            m_handler.onText({ m_bytes + lt, length - lt });
        return Outcome::Ended;
    }
    if (m_pendingStart < m_pendingEnd && !m_tagsOnly)
        m_handler.onText({ m_bytes + m_pendingStart, m_pendingEnd - m_pendingStart });
    if (kind == Kind::Start)
        m_handler.onStartTag(m_text.substr(lt + 1, gt - lt - 1));
    else if (kind == Kind::End)
        m_handler.onEndTag(m_text.substr(lt + 2, gt - lt - 2));
    m_read = m_pendingStart = m_pendingEnd = gt + 1;
    return Outcome::Next;
}

}

bool MarkupReader::parse(TextBuffer& buffer, MarkupHandler& handler)
{
    MarkupScan(buffer, handler).run();
    return true;
}

void MarkupReader::scanTags(std::string_view text, MarkupHandler& handler)
{
    MarkupScan(text, handler).run();
}
