#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class GrabTileFetcher;
class MarkupNode;
class Skin;

enum class SkinLoadMode : unsigned char {
    Installed, // a file name in the program folder's "skins" folder
    Path, // a path, relative to the program folder unless absolute
};

// Reads ".skin" files into skins: the title, both colour sets and their grab tiles.
class SkinLoader
{
public:
    // The program folder without a trailing "/". Without a fetcher, grab tiles at web
    // addresses are missing (the tiles then draw no band picture).
    SkinLoader(std::string programFolder, GrabTileFetcher*);

    const std::string& programFolder() const { return m_programFolder; }
    std::string skinsFolder() const { return m_programFolder + "/skins"; }

    // The skin of a file; none when it cannot be read or holds no markup. Installed, the
    // skin's name is the name given; from a path, the file name part of the path.
    std::unique_ptr<Skin> loadSkin(std::string_view nameOrPath, SkinLoadMode) const;
    // The skin a parsed file describes, without a name. A colour that is missing or not a
    // colour text keeps the built-in skin's value.
    std::unique_ptr<Skin> buildSkin(const MarkupNode& root) const;

    // A grab tile's picture bytes. A file address ("file://./skins/x.png" relative to the
    // program folder, or an absolute path) is read only from inside the program folder: none
    // for "..", for a path outside it and for a link that leads out of it. Web addresses go
    // to the fetcher.
    std::optional<std::string> readGrabTile(std::string_view location) const;
    // The file behind a file address when it lies inside the program folder.
    std::optional<std::string> confinedFilePath(std::string_view location) const;

private:
    std::string m_programFolder;
    GrabTileFetcher* m_fetcher;
};
