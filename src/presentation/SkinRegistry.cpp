/*
 * Keeps the list of skins with the built-in skin at index 0, the selected entry, and a working
 * copy of it that holds the hue-rotated colours, grab tiles and alert glow. m_lock guards the
 * list, the selection and the working copy, and listener calls come only after it is released.
 * start restores the stored skin and hue. Selecting or changing the hue rebuilds the working copy
 * from the selected entry and writes its name and hue to the settings. refreshSkinList matches
 * entries to the skins folder's files.
 */
#include "presentation/SkinRegistry.h"

#include "gfx/Colour.h"
#include "gfx/Image.h"
#include "prefs/Settings.h"
#include "presentation/Skin.h"
#include "presentation/SkinRegistryListener.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

namespace {

std::string lowerCase(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

// The names of the folder's "*.skin" files as they are spelt (the extension in any case).
std::vector<std::string> skinFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // Any error, such as a missing folder, ends the scan with the names found so far.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().string();
        // Longer than 5, so a file called just ".skin" is left out, while "Blue.SKIN" counts.
        if (name.size() > 5 && lowerCase(name.substr(name.size() - 5)) == ".skin"
            && entry->is_regular_file(error))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

SkinRegistry::SkinRegistry(SkinLoader loader, Settings* settings)
    : m_loader(std::move(loader))
    , m_settings(settings)
{
    m_skins.push_back(Skin::builtIn());
    m_selected = m_skins.front().get();
    m_working = m_selected->copy();
}

SkinRegistry::~SkinRegistry() = default;

void SkinRegistry::start()
{
    // Without settings, the built-in skin stays with its own hue.
    if (!m_settings)
        return;
    if (!m_settings->root()) {
        // Nothing stored: the built-in skin keeps its own hue, and that hue is what the first
        // save writes, so that the next start shows the same colours. A file without an
        // <interface> does the same below.
        std::lock_guard guard(m_lock);
        rememberSelection();
        return;
    }
    const ApplicationSettings& stored = m_settings->applicationValues();
    std::unique_ptr<Skin> skin;
    // A stored path wins over a stored installed name, and an empty name counts as none.
    if (stored.currentSkinPath)
        skin = m_loader.loadSkin(*stored.currentSkinPath, SkinLoadMode::Path);
    else if (stored.currentSkin && !stored.currentSkin->empty())
        skin = m_loader.loadSkin(*stored.currentSkin, SkinLoadMode::Installed);

    const bool named = stored.currentSkinPath || (stored.currentSkin && !stored.currentSkin->empty());
    std::lock_guard guard(m_lock);
    if (skin) {
        m_skins.push_back(std::move(skin));
        // Remember::No leaves the stored name and path as they are.
        select(int(m_skins.size()) - 1, Remember::No);
    } else if (named) {
        // The built-in skin shows instead, so the file must not keep naming one that is not shown.
        m_settings->updateApplicationValues([](ApplicationSettings& values) {
            values.currentSkin.reset();
            values.currentSkinPath.reset();
        });
    }
    // A stored hue is applied without being written back; otherwise the selection and the skin's
    // own hue are written.
    if (stored.hueStored)
        applyHueLocked(stored.hue);
    else
        rememberSelection();
}

const Skin& SkinRegistry::selected() const
{
    std::lock_guard guard(m_lock);
    return *m_selected;
}

int SkinRegistry::selectedIndex() const
{
    std::lock_guard guard(m_lock);
    for (size_t i = 0; i < m_skins.size(); ++i) {
        if (m_skins[i].get() == m_selected)
            return int(i);
    }
    return 0;
}

int SkinRegistry::count() const
{
    std::lock_guard guard(m_lock);
    return int(m_skins.size());
}

std::string SkinRegistry::title(int index) const
{
    std::lock_guard guard(m_lock);
    return index >= 0 && index < int(m_skins.size()) ? m_skins[size_t(index)]->title() : std::string();
}

std::string SkinRegistry::name(int index) const
{
    std::lock_guard guard(m_lock);
    return index >= 0 && index < int(m_skins.size()) ? m_skins[size_t(index)]->name() : std::string();
}

int SkinRegistry::append(std::unique_ptr<Skin> skin)
{
    std::lock_guard guard(m_lock);
    m_skins.push_back(std::move(skin));
    return int(m_skins.size()) - 1;
}

bool SkinRegistry::selectSkin(int index)
{
    {
        std::lock_guard guard(m_lock);
        // An index out of range changes nothing and tells no listener.
        if (index < 0 || index >= int(m_skins.size()))
            return false;
        select(index, Remember::Yes);
    }
    if (m_listener)
        m_listener->skinChanged();
    return true;
}

void SkinRegistry::select(int index, Remember remember)
{
    // The new copy keeps the current alert level, but its bright tile is rebuilt only by
    // applyHueLocked below.
    std::unique_ptr<Skin> working = m_skins[size_t(index)]->copy();
    working->adoptAlertLevel(m_working->alertLevel());
    m_selected = m_skins[size_t(index)].get();
    // The old copy goes only now: a tile painting meanwhile would still find it.
    std::swap(m_working, working);
    // Recolours the new copy with the hue this entry last had, so each skin comes back in its own
    // hue.
    applyHueLocked(m_selected->hueSetting());
    if (remember == Remember::Yes)
        rememberSelection();
}

void SkinRegistry::applyHue(int hue)
{
    {
        std::lock_guard guard(m_lock);
        applyHueLocked(hue);
        rememberSelection();
    }
    if (m_listener)
        m_listener->skinChanged();
}

void SkinRegistry::resetHue()
{
    applyHue(selected().baseHue());
}

void SkinRegistry::applyHueLocked(int hue)
{
    // A negative difference gets 360 added: hue 30 on a skin whose base hue is 250 gives -220,
    // then 140.
    int delta = hue - m_selected->baseHue();
    if (delta < 0)
        delta += 360;
    m_selected->setHueSetting(hue);
    m_working->setHueSetting(hue);
    // The skin's own hue copies its colours as they are: a round trip through hue, lightness
    // and saturation would move some channels by one, and a restart would change the shades.
    const bool rotates = delta % 360 != 0;

    for (SkinSet set : { SkinSet::Fresh, SkinSet::Stale }) {
        const SkinColours& from = m_selected->colours(set);
        SkinColours& to = m_working->colours(set);
        for (const SkinColours::Field& field : SkinColours::fields) {
            if (!rotates) {
                to.*field.colour = from.*field.colour;
                continue;
            }
            HslColour hsl = toHsl(from.*field.colour);
            hsl.hue += delta;
            to.*field.colour = toRgb(hsl);
        }

        // The tile is copied again from the selected entry each time, so each hue rotates the
        // original tile by its own delta and never rotates the previous result.
        Image* target = m_working->grabTile(set);
        const Image* source = m_selected->grabTile(set);
        if (target && source) {
            // The working copy's lock first, always.
            std::lock_guard targetGuard(target->lock());
            std::lock_guard sourceGuard(source->lock());
            target->copyFrom(*source);
            if (rotates)
                target->rotateHue(delta);
        }
    }

    // The bright tile is made from the fresh tile, so it is rebuilt at the same level after
    // recolouring. At level 0 it is left as it is.
    if (m_working->alertLevel() != 0)
        m_working->setAlertLevel(m_working->alertLevel());
}

void SkinRegistry::rememberSelection()
{
    if (!m_settings)
        return;
    std::optional<std::string> name;
    // The built-in skin has no name and is stored as no current skin.
    if (!m_selected->name().empty())
        name = m_selected->name();
    const int16_t hue = static_cast<int16_t>(m_selected->hueSetting());
    m_settings->updateApplicationValues([&](ApplicationSettings& values) {
        values.currentSkin = name;
        // Any stored path is dropped, so the next start loads the skin by its installed name.
        values.currentSkinPath.reset();
        values.hue = hue;
    });
}

void SkinRegistry::setAlertLevel(int level)
{
    {
        std::lock_guard guard(m_lock);
        m_working->setAlertLevel(level);
    }
    if (m_listener)
        m_listener->alertGlowChanged();
}

std::vector<std::string> SkinRegistry::refreshSkinList()
{
    const std::vector<std::string> files = skinFileNames(m_loader.skinsFolder());
    std::set<std::string> fileKeys;
    for (const std::string& file : files)
        fileKeys.insert(lowerCase(file));

    bool selectionGone = false;
    std::vector<std::string> toLoad;
    {
        // Pass 1 runs backwards down to index 1, so the built-in entry is never removed and
        // erasing shifts no entry still to be checked. Names compare without regard to case, and
        // any entry whose name has no file in the folder goes, including one loaded from a path.
        std::lock_guard guard(m_lock);
        // Pass 1: entries whose file went.
        for (size_t i = m_skins.size(); i-- > 1;) {
            if (fileKeys.count(lowerCase(m_skins[i]->name())))
                continue;
            if (m_skins[i].get() == m_selected) {
                // The selection moves to the built-in skin before the entry is erased, so
                // m_selected never points at a freed skin.
                select(0, Remember::Yes);
                selectionGone = true;
            }
            m_skins.erase(m_skins.begin() + std::ptrdiff_t(i));
        }
        std::set<std::string> listed;
        for (size_t i = 1; i < m_skins.size(); ++i)
            listed.insert(lowerCase(m_skins[i]->name()));
        for (const std::string& file : files) {
            if (!listed.count(lowerCase(file)))
                toLoad.push_back(file);
        }
    }

    // Pass 2: files no entry has yet, loaded outside the lock (a grab tile may come over the
    // network).
    std::vector<std::string> added;
    for (const std::string& file : toLoad) {
        // Each load runs unlocked, and append takes the lock once per skin. Files that fail to
        // load are left out of the titles returned.
        if (std::unique_ptr<Skin> skin = m_loader.loadSkin(file, SkinLoadMode::Installed)) {
            added.push_back(skin->title());
            append(std::move(skin));
        }
    }
    // Listeners hear of a change only when the selected skin was removed; new entries alone change
    // nothing shown.
    if (selectionGone && m_listener)
        m_listener->skinChanged();
    return added;
}
