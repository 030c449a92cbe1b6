#pragma once

#include "presentation/SkinColours.h"

#include <memory>
#include <string>

class Image;

enum class SkinSet : unsigned char { Fresh, Stale };

// The look of every tile: a fresh and a stale colour set, each with the grab tile repeated
// across the top of a tile, and the fresh grab tile brightened for the alert glow. Skins come
// from ".skin" files in the skins folder, and one is built in.
//
// A skin's images carry their own locks; the rest is changed only on the user-interface
// thread (the skin registry's working copy) or before the skin is shared.
class Skin
{
public:
    Skin();
    ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // The built-in skin: "Default", no name, purple when fresh and grey when stale, with the
    // program's own grab tiles.
    static std::unique_ptr<Skin> builtIn();
    // The built-in skin's colours of a set.
    static SkinColours builtInColours(SkinSet);

    // A deep copy: names, colours and hues, and new copies of both grab tiles; the copy has no
    // brightened grab tile and no alert level yet.
    std::unique_ptr<Skin> copy() const;

    // The skin file's name in the skins folder; empty for the built-in skin.
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }

    SkinColours& colours(SkinSet set) { return set == SkinSet::Fresh ? m_fresh : m_stale; }
    const SkinColours& colours(SkinSet set) const { return set == SkinSet::Fresh ? m_fresh : m_stale; }

    // Null when the set has none (a grab tile that could not be fetched).
    Image* grabTile(SkinSet set) const
    {
        return (set == SkinSet::Fresh ? m_freshGrabTile : m_staleGrabTile).get();
    }
    void setGrabTile(SkinSet, std::unique_ptr<Image>);
    // The fresh grab tile at the alert level's lightness; null until a level was set.
    Image* brightGrabTile() const { return m_brightGrabTile.get(); }
    // The height of the band at the top of a tile: the set's grab tile's, 5 without one or
    // with an empty one.
    int bandHeight(SkinSet) const;

    int alertLevel() const { return m_alertLevel; }
    // Takes over a level without brightening anything yet (a new working copy keeps the
    // glow's level of the one it replaces).
    void adoptAlertLevel(int level) { m_alertLevel = level; }
    // The alert glow, level 0..14 (clamped): the bright grab tile becomes the fresh grab tile
    // with its lightness scaled by 80 % at level 0 up to 140 % at level 14. Without a fresh
    // grab tile nothing changes.
    void setAlertLevel(int level);

    // The hue of the fresh basetop colour as loaded, in whole degrees.
    int baseHue() const { return m_baseHue; }
    void setBaseHue(int hue) { m_baseHue = hue; }
    // The hue last applied to this skin; the skin's base hue at first.
    int hueSetting() const { return m_hueSetting; }
    void setHueSetting(int hue) { m_hueSetting = hue; }
    // Both hues from the fresh basetop colour.
    void takeHuesFromColours();

private:
    std::string m_name;
    std::string m_title;
    SkinColours m_fresh;
    SkinColours m_stale;
    std::unique_ptr<Image> m_freshGrabTile;
    std::unique_ptr<Image> m_staleGrabTile;
    std::unique_ptr<Image> m_brightGrabTile;
    int m_alertLevel { 0 };
    int m_baseHue { 0 };
    int m_hueSetting { 0 };
};
