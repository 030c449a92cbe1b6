/*
 * Works out the base address in effect at a point of a feed document by replaying its start and
 * end tags. It keeps a stack of open elements and a stack of the bases their xml:base attributes
 * introduced. xmlBaseInside undoes the five predefined entities in one element's xml:base and
 * resolves it against the base outside that element. xmlBaseAt chains those resolutions down the
 * elements still open.
 */
#include "docs/XmlBase.h"

#include <optional>
#include <vector>

#include "markup/MarkupTag.h"
#include "net/UrlReference.h"

namespace {

// Deeper elements are only counted (see FeedItemElements).
constexpr size_t maxDepth = 256;

// The five entities XML predefines, which an attribute value may hold.
std::string unescaped(std::string_view value)
{
    static constexpr struct
    {
        std::string_view entity;
        char byte;
    } entities[]
        = { { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' } };
    std::string text;
    // Walks the value byte by byte. An ampersand that starts none of the five entities is copied
    // as it stands, so "a&amp;b" gives "a&b" while "a&x;b" is kept whole.
    for (size_t at = 0; at < value.size();) {
        bool replaced = false;
        if (value[at] == '&') {
            for (const auto& entity : entities) {
                if (value.substr(at).starts_with(entity.entity)) {
                    text += entity.byte;
                    at += entity.entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            text += value[at++];
    }
    return text;
}

}

std::string xmlBaseInside(std::string_view tag, std::string_view outer)
{
    std::optional<std::string_view> base = tagAttribute(tag, "xml:base");
    if (!base)
        return std::string(outer);
    return resolveReference(outer, unescaped(*base));
}

std::string xmlBaseAt(std::string_view document, size_t position, std::string_view address)
{
    struct Open
    {
        std::string_view name;
        size_t bases; // bases in effect when it opened
    };
    std::vector<Open> open;
    // Only elements with an xml:base add one.
    std::vector<std::string> bases;
    size_t untracked = 0;
    size_t at = 0;
    while (std::optional<MarkupTag> tag = nextMarkupTag(document, at, position)) {
        at = tag->end;
        if (tag->kind == MarkupTag::Kind::End) {
            // End tags are matched to untracked elements first, whatever their names, so the
            // tracked stack stays as it was when the depth limit was reached.
            if (untracked > 0) {
                --untracked;
                continue;
            }
            // Closes the nearest open element of the same name and any unclosed ones inside it,
            // dropping the bases they added. An end tag that matches nothing open is ignored.
            for (size_t i = open.size(); i-- > 0;) {
                if (open[i].name == tag->name) {
                    bases.resize(open[i].bases);
                    open.resize(i);
                    break;
                }
            }
        } else if (tag->kind == MarkupTag::Kind::Start && !tag->selfClosing) {
            if (untracked > 0 || open.size() >= maxDepth) {
                ++untracked;
                continue;
            }
            open.push_back({ tag->name, bases.size() });
            const std::string_view text = tag->text(document);
            if (tagAttribute(text, "xml:base"))
                bases.push_back(
                    xmlBaseInside(text, bases.empty() ? address : std::string_view(bases.back())));
        }
    }
    return bases.empty() ? std::string(address) : bases.back();
}
