/*
 * Reads skin files into Skin objects. loadSkin turns a name or path into a file path and parses
 * its markup, and buildSkin fills the title and each set's grab tile and colours. File addresses
 * for tiles pass through confinedFilePath, which resolves links and requires the real path to lie
 * under the real program folder; web addresses go to the optional fetcher. A decoded tile is
 * stretched to 5 pixels high.
 */
#include "presentation/SkinLoader.h"

#include "core/Files.h"
#include "docs/MarkupNode.h"
#include "docs/TagId.h"
#include "docs/TextBuffer.h"
#include "docs/TreeBuilder.h"
#include "gfx/Image.h"
#include "presentation/GrabTileFetcher.h"
#include "presentation/Skin.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr int GrabTileHeight = 5;

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

bool hasParentStep(std::string_view path)
{
    // Compares whole path steps: "a/../b" has one, "a..b" has none.
    for (const auto& step : std::filesystem::path(path))
        if (step == "..")
            return true;
    return false;
}

bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    // The path must start with every step of the folder and have at least one more. With folder
    // /p, /p/x is inside, /p itself is not, and /pq/x fails at the differing step.
    auto [folderEnd, pathAt] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folderEnd == folder.end() && pathAt != path.end();
}

std::optional<std::string> readFile(const std::string& path)
{
    TextBuffer buffer;
    if (!readWholeFile(path, buffer))
        return std::nullopt;
    return buffer.toString();
}

// "a/b.png" -> "a/b@2x.png".
std::string doubleResolutionPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, so "a.b/c" becomes "a.b/c@2x".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + "@2x";
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

} // namespace

SkinLoader::SkinLoader(std::string programFolder, GrabTileFetcher* fetcher)
    : m_programFolder(std::move(programFolder))
    , m_fetcher(fetcher)
{
    // Keeps a lone "/" so the root stays a folder; "/opt/app//" becomes "/opt/app".
    while (m_programFolder.size() > 1 && m_programFolder.back() == '/')
        m_programFolder.pop_back();
}

std::unique_ptr<Skin> SkinLoader::loadSkin(std::string_view nameOrPath, SkinLoadMode mode) const
{
    if (nameOrPath.empty())
        return nullptr;
    std::string path;
    std::string name;
    if (mode == SkinLoadMode::Installed) {
        path = skinsFolder() + "/" + std::string(nameOrPath);
        name = std::string(nameOrPath);
    } else {
        // In Path mode a leading "/" marks an absolute path, and anything else hangs off the
        // program folder.
        path = nameOrPath.front() == '/' ? std::string(nameOrPath)
                                         : m_programFolder + "/" + std::string(nameOrPath);
        name = std::filesystem::path(path).filename().string();
    }
    std::unique_ptr<MarkupNode> root = readMarkupFile(path);
    if (!root)
        return nullptr;
    std::unique_ptr<Skin> skin = buildSkin(*root);
    skin->setName(name);
    if (skin->title().empty())
        skin->setTitle(name);
    return skin;
}

std::unique_ptr<Skin> SkinLoader::buildSkin(const MarkupNode& root) const
{
    auto skin = std::make_unique<Skin>();
    skin->setTitle(root.textAt({ TagId::skinidentity, TagId::title }).value_or(std::string()));

    for (SkinSet set : { SkinSet::Fresh, SkinSet::Stale }) {
        const TagId setTag = set == SkinSet::Fresh ? TagId::fresh : TagId::stale;

        // A missing grabtile value or bytes that cannot be read leave the set with no tile, so its
        // band uses the default height.
        if (std::optional<std::string_view> location = root.valueAt({ setTag, TagId::grabtile })) {
            if (std::optional<std::string> bytes = readGrabTile(trimmed(*location))) {
                // A picture that does not decode still gives the set its (empty) band.
                auto image = std::make_unique<Image>();
                if (image->loadPicture(*bytes)) {
                    // A file's sharper picture for pixel ratio 2 lies beside it ("name@2x.png").
                    if (std::optional<std::string> file = confinedFilePath(trimmed(*location))) {
                        if (std::optional<std::string> twice
                            = confinedFilePath("file://" + doubleResolutionPath(*file))) {
                            if (std::optional<std::string> bytes2x = readFile(*twice))
                                image->loadDoublePicture(*bytes2x);
                        }
                    }
                    // Keeps the picture's width and stretches it to the band height of 5.
                    image->resize(image->size().width, GrabTileHeight, ResizeContent::Stretch);
                }
                skin->setGrabTile(set, std::move(image));
            }
        }

        SkinColours& colours = skin->colours(set);
        colours = Skin::builtInColours(set);
        for (const SkinColours::Field& field : SkinColours::fields) {
            // Each colour element is looked up under the set's element by the field's name.
            std::optional<std::string_view> text = root.valueAt({ setTag, tagIdOf(field.name) });
            if (!text)
                continue;
            if (std::optional<Colour> colour = parseColourText(*text))
                colours.*field.colour = *colour;
        }
    }

    // The hues are taken only after the file's colours have replaced the defaults.
    skin->takeHuesFromColours();
    return skin;
}

std::optional<std::string> SkinLoader::confinedFilePath(std::string_view location) const
{
    if (!startsWithNoCase(location, "file://"))
        return std::nullopt;
    std::string_view path = location.substr(7);
    // An empty path and any ".." step are refused before the file system is touched.
    if (path.empty() || hasParentStep(path))
        return std::nullopt;
    std::string full;
    // Absolute paths stay as given, while "./x" and "x" both mean x in the program folder.
    if (path.front() == '/')
        full = std::string(path);
    else if (path.starts_with("./"))
        full = m_programFolder + "/" + std::string(path.substr(2));
    else
        full = m_programFolder + "/" + std::string(path);

    // Links are followed to where they lead: that must still be inside the program folder.
    std::error_code error;
    // canonical fails for a file that does not exist, so a missing file gives none here too.
    const std::filesystem::path real = std::filesystem::canonical(full, error);
    if (error)
        return std::nullopt;
    // The folder is resolved as well, so a program folder reached through a link still matches the
    // resolved file path.
    const std::filesystem::path folder = std::filesystem::canonical(m_programFolder, error);
    if (error || !isInside(real, folder))
        return std::nullopt;
    return real.string();
}

std::optional<std::string> SkinLoader::readGrabTile(std::string_view location) const
{
    if (startsWithNoCase(location, "file://")) {
        std::optional<std::string> path = confinedFilePath(location);
        if (!path)
            return std::nullopt;
        return readFile(*path);
    }
    if (startsWithNoCase(location, "http://") || startsWithNoCase(location, "https://")) {
        if (!m_fetcher)
            return std::nullopt;
        return m_fetcher->fetch(location);
    }
    return std::nullopt;
}
