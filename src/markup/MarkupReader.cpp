#include "markup/MarkupReader.h"

#include "markup/MarkupHandler.h"
#include "text/TextBuffer.h"

#include <cstring>
#include <string_view>

namespace {

constexpr size_t none = std::string_view::npos;
constexpr std::string_view sectionStart = "<![CDATA[";
constexpr std::string_view sectionEnd = "]]>";

}

bool MarkupReader::parse(TextBuffer& buffer, MarkupHandler& handler)
{
    char* bytes = buffer.data();
    const std::string_view text(bytes, static_cast<size_t>(buffer.length()));
    const size_t length = text.size();

    size_t read = 0; // where reading goes on
    size_t pendingStart = 0; // the text not yet delivered is pendingStart..pendingEnd - 1;
    size_t pendingEnd = 0; // it lies below read once a comment was cut out of it
    // Remembered searches, so that a long text does not search the rest of the buffer at
    // every "<!" (a search that found nothing finds nothing later either).
    size_t sectionMark = 0;
    bool sectionMarkSearched = false;
    bool commentEndMissing = false;

    auto keep = [&](size_t from, size_t to) {
        if (pendingEnd != from)
            std::memmove(bytes + pendingEnd, bytes + from, to - from);
        pendingEnd += to - from;
    };

    while (read < length) {
        const void* found = std::memchr(bytes + read, '<', length - read);
        if (!found)
            break; // text after the last tag is never delivered
        const size_t lt = static_cast<size_t>(static_cast<const char*>(found) - bytes);
        keep(read, lt);

        enum class Kind { Start, End, Declaration } kind = Kind::Start;
        const std::string_view rest = text.substr(lt + 1);
        if (rest.starts_with('!')) {
            kind = Kind::Declaration;
            if (rest.starts_with("!--") && !commentEndMissing) {
                size_t end = text.find("-->", lt + 3);
                if (end != none) {
                    read = end + 3;
                    continue; // the text before and after the comment stays one piece
                }
                commentEndMissing = true;
            } else if (rest.starts_with("![")) {
                if (!sectionMarkSearched || (sectionMark != none && sectionMark < lt + 3)) {
                    sectionMark = text.find("CDATA[", lt + 3);
                    sectionMarkSearched = true;
                }
                if (sectionMark != none) {
                    // The section's content starts where "<![CDATA[" would end; the pending
                    // text before it is dropped.
                    const size_t contentStart = lt + sectionStart.size();
                    size_t end = text.find(sectionEnd, contentStart);
                    if (end == none) {
                        handler.onText({ bytes + contentStart, length - contentStart });
                        return true;
                    }
                    // Sections that follow directly are joined in place: a value holding
                    // "]]>" is written as two sections.
                    size_t contentEnd = end;
                    size_t next = end + sectionEnd.size();
                    while (text.substr(next).starts_with(sectionStart)) {
                        size_t from = next + sectionStart.size();
                        size_t to = text.find(sectionEnd, from);
                        if (to == none)
                            break;
                        std::memmove(bytes + contentEnd, bytes + from, to - from);
                        contentEnd += to - from;
                        next = to + sectionEnd.size();
                    }
                    handler.onText({ bytes + contentStart, contentEnd - contentStart });
                    read = pendingStart = pendingEnd = next;
                    continue;
                }
            }
        } else if (rest.starts_with('/')) {
            kind = Kind::End;
        }

        // Tags are short: a plain loop finds their end sooner than memchr.
        size_t gt = lt + 1;
        while (gt < length && bytes[gt] != '>')
            ++gt;
        if (gt == length) {
            handler.onText({ bytes + lt, length - lt });
            return true;
        }
        if (pendingStart < pendingEnd)
            handler.onText({ bytes + pendingStart, pendingEnd - pendingStart });
        if (kind == Kind::Start)
            handler.onStartTag(text.substr(lt + 1, gt - lt - 1));
        else if (kind == Kind::End)
            handler.onEndTag(text.substr(lt + 2, gt - lt - 2));
        read = pendingStart = pendingEnd = gt + 1;
    }
    return true;
}
