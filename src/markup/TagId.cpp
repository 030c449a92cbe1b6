/*
 * Maps element names to TagId values through a collision-free hash table built at compile time.
 * findMultiplier tries odd multipliers until hashOf puts every known name in its own slot of 4096,
 * makeSlots records each name's table index in that slot, and tagIdOf hashes a name once and
 * confirms it with isNamed. tagName reads the same table by id. The MarkupPath constructors turn
 * ids or slash-separated names into up to four steps, using depth 0 for any invalid path.
 */
#include "markup/TagId.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Sorted in ascending byte order: an id is a position in this table.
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

// Longer names are answered Undefined before they are hashed.
constexpr size_t maximumNameLength = 50;

// The known names hashed into a table without collisions: a name is looked up with one hash
// and at most one comparison. The hash mixes the length and four bytes with a multiplier
// chosen when compiling, the first one that separates every known name.
constexpr size_t hashSlots = 4096;

// Needs a non-empty name, which tagIdOf checks before calling. A one-byte name uses its only byte
// four times; a two-byte name uses its first byte at two places and its second at two. The
// arithmetic is unsigned, so it wraps modulo 2^32.
constexpr uint32_t hashOf(std::string_view name, uint32_t multiplier)
{
    auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(name[at])); };
    uint32_t mixed = static_cast<uint32_t>(name.size());
    mixed = mixed * multiplier + byte(0);
    mixed = mixed * multiplier + byte(name.size() > 1 ? 1 : 0);
    mixed = mixed * multiplier + byte(name.size() > 1 ? name.size() - 2 : 0);
    mixed = mixed * multiplier + byte(name.size() - 1);
    // Shifting the 32-bit product right by 20 leaves a slot from 0 to 4095, one per entry of
    // hashSlots.
    return (mixed * 2654435761u) >> 20; // the top 12 bits
}

constexpr bool separatesAll(uint32_t multiplier)
{
    std::array<bool, hashSlots> taken {};
    // Index 0, "UNDEFINED", is left out: only the known names must land in separate slots.
    for (int index = 1; index <= knownTagCount; ++index) {
        uint32_t slot = hashOf(s_names[index], multiplier);
        if (taken[slot])
            return false;
        taken[slot] = true;
    }
    return true;
}

constexpr uint32_t findMultiplier()
{
    // Adding or changing a known name can change the multiplier found and with it every slot; if
    // no multiplier below 100000 works, the static_assert stops the build.
    for (uint32_t multiplier = 3; multiplier < 100000; multiplier += 2) {
        if (separatesAll(multiplier))
            return multiplier;
    }
    return 0;
}

constexpr uint32_t s_multiplier = findMultiplier();
static_assert(s_multiplier != 0, "no multiplier separates the known names");

constexpr std::array<uint8_t, hashSlots> makeSlots()
{
    // Entries are uint8_t, so table indexes must stay at or below 255.
    std::array<uint8_t, hashSlots> slots {}; // 0: no known name
    for (int index = 1; index <= knownTagCount; ++index)
        slots[hashOf(s_names[index], s_multiplier)] = static_cast<uint8_t>(index);
    return slots;
}

constexpr std::array<uint8_t, hashSlots> s_slots = makeSlots();

}

namespace {

// Equal sizes assumed. Names are short: a few overlapping word loads instead of a call to memcmp,
// none of them outside either text.
bool sameBytes(const char* a, const char* b, size_t size)
{
    auto load64 = [](const char* at) {
        uint64_t word;
        std::memcpy(&word, at, sizeof word);
        return word;
    };
    auto load32 = [](const char* at) {
        uint32_t word;
        std::memcpy(&word, at, sizeof word);
        return word;
    };
    // Over 16 bytes goes to memcmp. The loads copy through memcpy, so no word is read at an
    // unaligned address.
    if (size > 16)
        return std::memcmp(a, b, size) == 0;
    // Two overlapping 8-byte loads cover 8 to 16 bytes: for 11 bytes they compare bytes 0-7 and
    // 3-10, reading nothing past either text.
    if (size >= 8)
        return ((load64(a) ^ load64(b)) | (load64(a + size - 8) ^ load64(b + size - 8))) == 0;
    if (size >= 4)
        return ((load32(a) ^ load32(b)) | (load32(a + size - 4) ^ load32(b + size - 4))) == 0;
    for (size_t at = 0; at < size; ++at) {
        if (a[at] != b[at])
            return false;
    }
    return true;
}

}

bool isNamed(TagId id, std::string_view name)
{
    auto index = static_cast<size_t>(id);
    // Id 0 and ids beyond the table name nothing; comparing sizes first gives sameBytes the equal
    // sizes it needs.
    if (index == 0 || index > static_cast<size_t>(knownTagCount))
        return false;
    const std::string_view known = s_names[index];
    return known.size() == name.size() && sameBytes(known.data(), name.data(), name.size());
}

TagId tagIdOf(std::string_view name)
{
    if (name.empty() || name.size() > maximumNameLength)
        return TagId::Undefined;
    // A slot holding 0 fails isNamed, and an unknown name that lands in a known name's slot fails
    // the byte comparison, so both give Undefined.
    uint8_t index = s_slots[hashOf(name, s_multiplier)];
    return isNamed(static_cast<TagId>(index), name) ? static_cast<TagId>(index) : TagId::Undefined;
}

std::string_view tagName(TagId id)
{
    auto index = static_cast<size_t>(id);
    return index <= static_cast<size_t>(knownTagCount) ? s_names[index] : s_names[0];
}

MarkupPath::MarkupPath(TagId step)
{
    // An Undefined step leaves the path at depth 0, which isValid reports as invalid.
    if (step != TagId::Undefined) {
        m_steps[0] = step;
        m_depth = 1;
    }
}

MarkupPath::MarkupPath(std::initializer_list<TagId> steps)
{
    // An empty list or more than four steps leaves depth 0; an Undefined step anywhere resets it
    // to 0.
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
    // A null path reads as empty, giving depth 0.
    std::string_view rest = path ? path : "";
    int depth = 0;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        TagId step = tagIdOf(rest.substr(0, slash));
        // An unknown or empty segment, or a fifth step, returns before m_depth is set, so the path
        // stays invalid. Example: "settings/refresh" stores settings, then refresh with no slash
        // left, and depth becomes 2; "settings/" returns at the empty rest.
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
