#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

// The id of a known element name: its position in the sorted table of known names. Unknown
// names have id Undefined. The enumerators are the element names themselves.
enum class TagId : uint8_t {
    Undefined = 0,
    alerts,
    alpha,
    alwaysontop,
    aoverride,
    author,
    autoremove,
    autoremovefreq,
    autoscroll,
    autoscrollspeed,
    banner,
    basebottom,
    basetop,
    boverride,
    bright,
    browsercommand,
    cache,
    cachepurgefreq,
    changeddata,
    contentsource,
    copyright,
    creation,
    currentskin,
    date,
    defaultlink,
    description,
    developer,
    dirpollenabled,
    dirpollfreq,
    dragcorner,
    dragedge,
    dragtitle,
    dynprefs,
    email,
    extra,
    file,
    fingerprint,
    firstrun,
    focushighlight,
    focusshadow,
    focustext,
    fresh,
    grabtile,
    gridh,
    gridw,
    gridx,
    gridy,
    help,
    hidden,
    highlight,
    hue,
    icon,
    identity,
    iid,
    interface,
    item,
    items,
    keywords,
    lastnbupgrade,
    lastrefresh,
    lasttupgrade,
    link,
    loading,
    locations,
    manualteskupdates,
    messages,
    modified,
    motherwidth,
    name,
    nbupgrades,
    newdata,
    nh,
    nimbrel,
    note,
    nw,
    nx,
    ny,
    online,
    owner,
    phone,
    pref,
    pressedtext,
    preview,
    proxaddr,
    proxauth,
    proxpass,
    proxport,
    proxtype,
    proxuser,
    recent,
    referer,
    refresh,
    screenx,
    screeny,
    script,
    scriptthreads,
    settings,
    setup,
    shadow,
    skin,
    skinidentity,
    skinlocation,
    skinowner,
    source,
    stale,
    state,
    tesk,
    tesklocation,
    teskscript,
    teskupgrades,
    text,
    threadcount,
    timeout,
    title,
    today,
    transport,
    troubleshoot,
    updates,
    ustate,
    value,
    version,
    viewedtext,
    visible,
    visited,
    web,
    zh,
    zoomdelay,
    zoomrate,
    zw,
    zx,
    zy,
};

constexpr int knownTagCount = 130;

// The id of an element name (exact, case-sensitive); Undefined for unknown names and for
// names longer than 50 bytes.
TagId tagIdOf(std::string_view name);
// The table's name for an id ("UNDEFINED" for Undefined).
std::string_view tagName(TagId id);
// Whether the name is the known name of the id; never for Undefined.
bool isNamed(TagId, std::string_view name);

// A path of up to four element ids below a node. A path written as text ("settings/refresh")
// holding an unknown name, more than four steps or an empty step finds nothing.
class MarkupPath
{
public:
    MarkupPath(TagId step);
    MarkupPath(std::initializer_list<TagId> steps);
    MarkupPath(const char* path);

    TagId step(int index) const { return m_steps[static_cast<size_t>(index)]; }
    int depth() const { return m_depth; }
    bool isValid() const { return m_depth > 0; }

private:
    std::array<TagId, 4> m_steps {};
    int m_depth { 0 };
};
