#pragma once

#include "core/Lock.h"
#include "presentation/AlertGlow.h"
#include "presentation/SkinLoader.h"

#include <memory>
#include <string>
#include <vector>

class Settings;
class Skin;
class SkinRegistryListener;

// The skins the program knows, the built-in one first; the selected skin, kept as it was
// loaded; and the working copy of the selected skin, to which the hue and the alert glow are
// applied and from which the tiles paint.
//
// The list is guarded by its lock. Selecting, the hue, the alert glow and refreshing the list
// run on the user-interface thread, which is also the only reader of the working copy.
class SkinRegistry final : public AlertGlow
{
public:
    // Settings may be null (then nothing is read or written back); the listener may be set
    // later.
    SkinRegistry(SkinLoader, Settings*);
    ~SkinRegistry() override;
    SkinRegistry(const SkinRegistry&) = delete;
    SkinRegistry& operator=(const SkinRegistry&) = delete;

    void setListener(SkinRegistryListener* listener) { m_listener = listener; }
    const SkinLoader& loader() const { return m_loader; }

    // At start: loads "currentskin" (by path when the preferences file names it so, else from
    // the skins folder), appends and selects it, then applies "hue". Without a preferences
    // file the built-in skin stays selected and no hue is applied.
    void start();

    // The working copy, which tiles paint from; replaced by every selection.
    const Skin& current() const { return *m_working; }
    const Skin& selected() const;
    int selectedIndex() const;
    int count() const;
    std::string title(int index) const;
    std::string name(int index) const;

    // Adds a skin at the end of the list; answers its index.
    int append(std::unique_ptr<Skin>);

    // Makes the skin at the index the selected one with a new working copy (keeping the alert
    // level) at its own hue, repaints the tiles and remembers it in the settings. False for
    // an index outside the list.
    bool selectSkin(int index);
    // Rotates the working copy's colours and grab tiles to the hue (degrees) from the selected
    // skin's, remembers it as the selected skin's hue and in the settings, and repaints.
    void applyHue(int hue);
    // applyHue with the selected skin's own hue.
    void resetHue();
    // The alert glow on the working copy, 0..14.
    void setAlertLevel(int level) override;

    // Brings the list in line with the skins folder: entries whose file went are removed
    // (the built-in skin is selected when the selected one went), files not yet listed are
    // loaded and appended. Answers the titles of the added skins.
    std::vector<std::string> refreshSkinList();

private:
    enum class Remember : bool { No, Yes };
    void select(int index, Remember);
    void applyHueLocked(int hue);
    void rememberSelection();

    SkinLoader m_loader;
    Settings* m_settings;
    SkinRegistryListener* m_listener { nullptr };
    mutable Lock m_lock;
    std::vector<std::unique_ptr<Skin>> m_skins;
    Skin* m_selected { nullptr };
    std::unique_ptr<Skin> m_working;
};
