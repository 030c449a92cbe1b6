#include "docs/TagId.h"

#include <algorithm>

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

constexpr size_t maximumNameLength = 50;

}

TagId tagIdOf(std::string_view name)
{
    if (name.empty() || name.size() > maximumNameLength)
        return TagId::Undefined;
    const std::string_view* begin = s_names + 1;
    const std::string_view* end = s_names + knownTagCount + 1;
    const std::string_view* found = std::lower_bound(begin, end, name);
    if (found == end || *found != name)
        return TagId::Undefined;
    return static_cast<TagId>(found - s_names);
}

std::string_view tagName(TagId id)
{
    auto index = static_cast<size_t>(id);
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
    if (steps.size() == 0 || steps.size() > m_steps.size())
        return;
    for (TagId step : steps) {
        if (step == TagId::Undefined) {
            m_depth = 0;
            return;
        }
        m_steps[static_cast<size_t>(m_depth++)] = step;
    }
}

MarkupPath::MarkupPath(const char* path)
{
    std::string_view rest = path ? path : "";
    int depth = 0;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        TagId step = tagIdOf(rest.substr(0, slash));
        if (step == TagId::Undefined || depth == static_cast<int>(m_steps.size()))
            return;
        m_steps[static_cast<size_t>(depth++)] = step;
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
        if (rest.empty())
            return; // a trailing slash is an empty step
    }
    m_depth = depth;
}
