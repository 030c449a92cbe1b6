#pragma once

#include "Artwork.h"
#include "GrabTile.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <vector>

// The ten colours of one set (fresh or stale) of a skin, in the order of the skin file.
struct SkinColourSet
{
    QColor basetop;
    QColor basebottom;
    QColor highlight;
    QColor shadow;
    QColor focushighlight;
    QColor focusshadow;
    QColor text;
    QColor focustext;
    QColor pressedtext;
    QColor viewedtext;
};

// One of the skins that come with Nimbrel: its file name (without ".skin"), title, a line about
// it, and its two colour sets.
struct SkinDesign
{
    QString name;
    QString title;
    QString description;
    SkinColourSet fresh;
    SkinColourSet stale;
};

std::vector<SkinDesign> skinDesigns();

// The skin built into the program (its colours are the program's own; only its grab tiles are
// pictures).
SkinDesign builtInSkin();

// The skin file, as Nimbrel's markup files are written: tab indentation, CR LF line ends. The
// grab tiles are named relative to the program folder: "file://./skins/NAME-fresh.png".
QByteArray skinFileText(const SkinDesign& skin);

// The band colours of a set's grab tile, taken from the set's own colours.
GrabTileColours grabTileColours(const SkinColourSet& set);

// The skins' grab tiles, NAME-fresh and NAME-stale, at 1x and 2x.
ArtworkList skinGrabTiles();

// For the contact sheet: a tile of 7 by 2 cells painted in each set of each skin (the built-in
// one first), with headlines in the text, visited, hovered and pressed colours.
ArtworkList skinPreviews();
