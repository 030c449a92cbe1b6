/*
 * Maps tag names to TagId values and back through one table, in which a name's index is its TagId
 * value. tagIdOf narrows the search with s_firstOf, a bucket table built at compile time that
 * gives the range of names sharing a first byte. Within that range it compares lengths and then
 * the remaining bytes. tagName indexes the table directly. MarkupPath builds a path from one id, a
 * list of ids, or a slash-separated string; the depth is set only once every step is known and
 * fits into m_steps.
 */
#include "docs/TagId.h"

#include <algorithm>
#include <cstring>

namespace {

// Sorted in ascending byte order: looked up by bisection.
constexpr std::string_view s_names[knownTagCount + 1] = {
    "UNDEFINED",
    "alerts",
    "alpha",
    "alwaysontop",
    "aoverride",
    "author",
    "autoremove",
    "autoremovefreq",
    "autoscroll",
    "autoscrollspeed",
    "banner",
    "basebottom",
    "basetop",
    "boverride",
    "bright",
    "browsercommand",
    "cache",
    "cachepurgefreq",
    "changeddata",
    "contentsource",
    "copyright",
    "creation",
    "currentskin",
    "date",
    "defaultlink",
    "description",
    "developer",
    "dirpollenabled",
    "dirpollfreq",
    "dragcorner",
    "dragedge",
    "dragtitle",
    "dynprefs",
    "email",
    "extra",
    "file",
    "fingerprint",
    "firstrun",
    "focushighlight",
    "focusshadow",
    "focustext",
    "fresh",
    "grabtile",
    "gridh",
    "gridw",
    "gridx",
    "gridy",
    "help",
    "hidden",
    "highlight",
    "hue",
    "icon",
    "identity",
    "iid",
    "interface",
    "item",
    "items",
    "keywords",
    "lastnbupgrade",
    "lastrefresh",
    "lasttupgrade",
    "link",
    "loading",
    "locations",
    "manualteskupdates",
    "messages",
    "modified",
    "motherwidth",
    "name",
    "nbupgrades",
    "newdata",
    "nh",
    "nimbrel",
    "note",
    "nw",
    "nx",
    "ny",
    "online",
    "owner",
    "phone",
    "pref",
    "pressedtext",
    "preview",
    "proxaddr",
    "proxauth",
    "proxpass",
    "proxport",
    "proxtype",
    "proxuser",
    "recent",
    "referer",
    "refresh",
    "screenx",
    "screeny",
    "script",
    "scriptthreads",
    "settings",
    "setup",
    "shadow",
    "skin",
    "skinidentity",
    "skinlocation",
    "skinowner",
    "source",
    "stale",
    "state",
    "tesk",
    "tesklocation",
    "teskscript",
    "teskupgrades",
    "text",
    "threadcount",
    "timeout",
    "title",
    "today",
    "transport",
    "troubleshoot",
    "updates",
    "ustate",
    "value",
    "version",
    "viewedtext",
    "visible",
    "visited",
    "web",
    "zh",
    "zoomdelay",
    "zoomrate",
    "zw",
    "zx",
    "zy",
};

// Longer names are rejected before any lookup.
constexpr size_t maximumNameLength = 50;

// For every first byte, where the names starting with it begin in the table; the names
// starting with byte b lie from s_firstOf[b] up to s_firstOf[b + 1].
constexpr std::array<uint8_t, 257> makeFirstOf()
{
    std::array<uint8_t, 257> firstOf {};
    // Starts at 1 so that "UNDEFINED" is never a match candidate.
    int index = 1;
    for (int byte = 0; byte < 256; ++byte) {
        // firstOf[b] becomes the first name whose first byte is not below b. A byte that starts no
        // name therefore gets an empty range, with firstOf[b] equal to firstOf[b+1].
        while (index <= knownTagCount && static_cast<unsigned char>(s_names[index][0]) < byte)
            ++index;
        firstOf[static_cast<size_t>(byte)] = static_cast<uint8_t>(index);
    }
    // The end sentinel lets s_firstOf[first + 1] stay in range for byte 255; the table's size must
    // stay below 255 to fit uint8_t.
    firstOf[256] = knownTagCount + 1;
    return firstOf;
}

constexpr std::array<uint8_t, 257> s_firstOf = makeFirstOf();

}

TagId tagIdOf(std::string_view name)
{
    if (name.empty() || name.size() > maximumNameLength)
        return TagId::Undefined;
    // Only the names of the same first byte (at most a dozen) can match; most of them differ
    // in length already.
    auto first = static_cast<unsigned char>(name[0]);
    for (int index = s_firstOf[first]; index < s_firstOf[first + 1]; ++index) {
        const std::string_view known = s_names[index];
        // The first byte already matched through the bucket. Example: "zx" scans only the names
        // starting with 'z'; of those, "zh", "zw", "zx" and "zy" have length 2, and byte 1 picks
        // out "zx".
        if (known.size() == name.size()
            && std::memcmp(known.data() + 1, name.data() + 1, name.size() - 1) == 0)
            return static_cast<TagId>(index);
    }
    return TagId::Undefined;
}

std::string_view tagName(TagId id)
{
    auto index = static_cast<size_t>(id);
    // An out-of-range id reads back as "UNDEFINED".
    return index <= static_cast<size_t>(knownTagCount) ? s_names[index] : s_names[0];
}

MarkupPath::MarkupPath(TagId step)
{
    if (step != TagId::Undefined) {
        m_steps[0] = step;
        m_depth = 1;
    }
}

MarkupPath::MarkupPath(std::initializer_list<TagId> steps)
{
    // An empty or too-long list sets no step.
    if (steps.size() == 0 || steps.size() > m_steps.size())
        return;
    for (TagId step : steps) {
        // One unknown step voids the whole path rather than cutting it short.
        if (step == TagId::Undefined) {
            m_depth = 0;
            return;
        }
        m_steps[static_cast<size_t>(m_depth++)] = step;
    }
}

MarkupPath::MarkupPath(const char* path)
{
    // A null path is read as empty, and an empty path ends with depth 0.
    std::string_view rest = path ? path : "";
    int depth = 0;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        // An empty step, as after a leading slash or between "//", is Undefined and ends
        // construction.
        TagId step = tagIdOf(rest.substr(0, slash));
        // An unknown step, or one beyond the path's capacity, returns before the depth is set.
        if (step == TagId::Undefined || depth == static_cast<int>(m_steps.size()))
            return;
        m_steps[static_cast<size_t>(depth++)] = step;
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
        // A trailing slash rejects the path too, even though its steps were all known.
        if (rest.empty())
            return; // a trailing slash is an empty step
    }
    m_depth = depth;
}
