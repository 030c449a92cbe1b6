/*
 * Loads skin files from a temporary ProgramFolder with SkinLoader. The tests check the title, the
 * colours falling back to the built-in skin, grab tiles read from files inside the folder or from
 * a fetcher, and refusals for paths that leave the folder. FakeFetcher answers web addresses from
 * a map and records each address asked. The last test loads every shipped skin.
 */
#include "presentation/SkinLoader.h"

#include "gfx/Image.h"
#include "presentation/GrabTileFetcher.h"
#include "presentation/Skin.h"
#include "presentation/SkinFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

namespace {

class FakeFetcher final : public GrabTileFetcher
{
public:
    std::map<std::string, std::string> bodies;
    std::vector<std::string> asked;

    // Records every address, even unanswered ones, and answers no body for any address not in the
    // map.
    std::optional<std::string> fetch(std::string_view url) override
    {
        asked.emplace_back(url);
        auto found = bodies.find(std::string(url));
        if (found == bodies.end())
            return std::nullopt;
        return found->second;
    }
};

Colour firstPixel(const Image& image)
{
    const QRgb pixel = image.pixels().pixel(0, 0);
    return { uint8_t(qRed(pixel)), uint8_t(qGreen(pixel)), uint8_t(qBlue(pixel)) };
}

} // namespace

TEST(SkinLoader, ReadsTitleColoursAndFileGrabTilesWithTheirSharperPictures)
{
    ProgramFolder program;
    program.write("skins/moss-fresh.png", pngBytes({ 20, 140, 60 }));
    // The @2x file at double size gives the tile a double-resolution picture, while its size stays
    // 20 by 5.
    program.write("skins/moss-fresh@2x.png", pngBytes({ 20, 140, 60 }, 40, 10));
    // 10 by 8 tall; the loader stretches it to 10 by 5.
    program.write("skins/moss-stale.png", pngBytes({ 90, 90, 90 }, 10, 8));
    // The basetop text has leading spaces and still parses. "4.5." is rejected, so shadow keeps
    // the built-in colour.
    program.write("skins/moss.skin",
        skinText("Moss", "file://./skins/moss-fresh.png", "  10.120.60",
            "<text>1.2.3</text><shadow>4.5.</shadow>", "file://./skins/moss-stale.png"));

    SkinLoader loader(program.path(), nullptr);
    std::unique_ptr<Skin> skin = loader.loadSkin("moss.skin", SkinLoadMode::Installed);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->name(), "moss.skin");
    EXPECT_EQ(skin->title(), "Moss");
    const SkinColours& fresh = skin->colours(SkinSet::Fresh);
    EXPECT_EQ(fresh.basetop, (Colour { 10, 120, 60 }));
    EXPECT_EQ(fresh.text, (Colour { 1, 2, 3 }));
    // Missing and rejected colours keep the built-in skin's.
    const SkinColours builtIn = Skin::builtInColours(SkinSet::Fresh);
    EXPECT_EQ(fresh.shadow, builtIn.shadow);
    EXPECT_EQ(fresh.pressedtext, builtIn.pressedtext);
    EXPECT_EQ(skin->colours(SkinSet::Stale).basetop, (Colour { 90, 90, 90 }));
    EXPECT_EQ(skin->colours(SkinSet::Stale).viewedtext, Skin::builtInColours(SkinSet::Stale).viewedtext);
    // The base hue is the fresh basetop's HSL hue cut to an int, and the hue setting starts equal
    // to it.
    EXPECT_EQ(skin->baseHue(), int(toHsl({ 10, 120, 60 }).hue));
    EXPECT_EQ(skin->hueSetting(), skin->baseHue());

    Image* freshTile = skin->grabTile(SkinSet::Fresh);
    ASSERT_NE(freshTile, nullptr);
    EXPECT_EQ(freshTile->size(), (Size { 20, 5 }));
    EXPECT_TRUE(freshTile->hasDoubleResolution());
    EXPECT_EQ(firstPixel(*freshTile), (Colour { 20, 140, 60 }));
    // Any picture is stretched to the band's five pixels.
    Image* staleTile = skin->grabTile(SkinSet::Stale);
    ASSERT_NE(staleTile, nullptr);
    EXPECT_EQ(staleTile->size(), (Size { 10, 5 }));
    EXPECT_FALSE(staleTile->hasDoubleResolution());
}

TEST(SkinLoader, FromAPathTheNameIsTheFilesNameAndAnUnreadableFileIsNoSkin)
{
    ProgramFolder program;
    // An empty address leaves out the grabtile element, so the skin has no fresh tile but keeps a
    // band height of 5.
    program.write("elsewhere/Dusk.skin", skinText("Dusk", ""));
    SkinLoader loader(program.path(), nullptr);

    // In Path mode the name is only the file's name, whether the path given is relative or
    // absolute.
    std::unique_ptr<Skin> relative = loader.loadSkin("elsewhere/Dusk.skin", SkinLoadMode::Path);
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->name(), "Dusk.skin");
    EXPECT_EQ(relative->grabTile(SkinSet::Fresh), nullptr);
    EXPECT_EQ(relative->bandHeight(SkinSet::Fresh), 5);
    std::unique_ptr<Skin> absolute = loader.loadSkin(program.file("elsewhere/Dusk.skin"), SkinLoadMode::Path);
    ASSERT_NE(absolute, nullptr);
    EXPECT_EQ(absolute->title(), "Dusk");

    program.write("skins/empty.skin", "");
    program.write("skins/plain.skin", "no markup here");
    // A missing file, an empty file, text without markup and an empty name all give no skin.
    EXPECT_EQ(loader.loadSkin("missing.skin", SkinLoadMode::Installed), nullptr);
    EXPECT_EQ(loader.loadSkin("empty.skin", SkinLoadMode::Installed), nullptr);
    EXPECT_EQ(loader.loadSkin("plain.skin", SkinLoadMode::Installed), nullptr);
    EXPECT_EQ(loader.loadSkin("", SkinLoadMode::Installed), nullptr);
}

TEST(SkinLoader, GrabTileFilesAreReadOnlyFromInsideTheProgramFolder)
{
    ProgramFolder program;
    TemporaryFolder outside;
    writeFile(outside.file("secret.png"), pngBytes({ 255, 0, 0 }));
    program.write("skins/own.png", pngBytes({ 0, 0, 255 }));
    program.write("other/deep/own.png", pngBytes({ 0, 0, 255 }));
    std::filesystem::create_symlink(outside.file("secret.png"), program.file("skins/link-out.png"));
    std::filesystem::create_symlink(outside.path(), program.file("skins/folder-out"));
    std::filesystem::create_symlink(program.file("skins/own.png"), program.file("skins/link-in.png"));

    // Climbs out of skins and out of the program folder into the outside folder.
    const std::string relativeOut
        = "file://./skins/../../" + std::filesystem::path(outside.path()).filename().string() + "/secret.png";
    // The scheme's case and the leading "./" do not matter, and absolute paths or links that stay
    // inside are read. Any "..", even one that lands back inside, is refused. So are links out,
    // missing files, an empty path, other schemes and a missing scheme.
    const struct
    {
        std::string location;
        bool read;
    } cases[] = {
        { "file://./skins/own.png", true },
        { "FILE://./skins/own.png", true },
        { "file://skins/own.png", true },
        { "file://./other/deep/own.png", true },
        { "file://" + program.file("skins/own.png"), true },
        { "file://./skins/link-in.png", true },
        { relativeOut, false },
        { "file://./skins/../skins/own.png", false },
        { "file://" + outside.file("secret.png"), false },
        { "file://" + program.path() + "/../" + std::filesystem::path(outside.path()).filename().string()
                + "/secret.png",
            false },
        { "file://./skins/link-out.png", false },
        { "file://./skins/folder-out/secret.png", false },
        { "file://./skins/missing.png", false },
        { "file://", false },
        { "ftp://example.invalid/x.png", false },
        { "./skins/own.png", false },
    };
    SkinLoader loader(program.path(), nullptr);
    for (const auto& c : cases) {
        // readGrabTile and a loaded skin must agree on every location.
        EXPECT_EQ(loader.readGrabTile(c.location).has_value(), c.read) << c.location;

        // The same skin file is rewritten for each case.
        program.write("skins/case.skin", skinText("Case", c.location));
        std::unique_ptr<Skin> skin = loader.loadSkin("case.skin", SkinLoadMode::Installed);
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->grabTile(SkinSet::Fresh) != nullptr, c.read) << c.location;
    }
}

TEST(SkinLoader, WebGrabTilesComeThroughTheFetcher)
{
    ProgramFolder program;
    FakeFetcher fetcher;
    fetcher.bodies["http://skins.test/band.png"] = pngBytes({ 200, 10, 10 }, 30, 5);
    // A body that is not a picture, under a stale address padded with spaces.
    fetcher.bodies["https://skins.test/broken.png"] = "not a picture";
    program.write("skins/web.skin",
        skinText("Web", "http://skins.test/band.png", "10.120.60", "", " https://skins.test/broken.png "));
    program.write("skins/gone.skin", skinText("Gone", "http://skins.test/missing.png"));

    SkinLoader loader(program.path(), &fetcher);
    std::unique_ptr<Skin> skin = loader.loadSkin("web.skin", SkinLoadMode::Installed);
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin->grabTile(SkinSet::Fresh), nullptr);
    EXPECT_EQ(skin->grabTile(SkinSet::Fresh)->size(), (Size { 30, 5 }));
    EXPECT_EQ(firstPixel(*skin->grabTile(SkinSet::Fresh)), (Colour { 200, 10, 10 }));
    // Fetched but not a picture: an empty band of the usual height.
    ASSERT_NE(skin->grabTile(SkinSet::Stale), nullptr);
    EXPECT_TRUE(skin->grabTile(SkinSet::Stale)->isEmpty());
    EXPECT_EQ(skin->bandHeight(SkinSet::Stale), 5);
    // The stale address is asked trimmed. The fresh set is asked before the stale one, and each
    // only once.
    EXPECT_EQ(fetcher.asked,
        (std::vector<std::string> { "http://skins.test/band.png", "https://skins.test/broken.png" }));

    std::unique_ptr<Skin> gone = loader.loadSkin("gone.skin", SkinLoadMode::Installed);
    ASSERT_NE(gone, nullptr);
    // No body at all leaves no tile, unlike an unreadable body, which leaves an empty one.
    EXPECT_EQ(gone->grabTile(SkinSet::Fresh), nullptr);

    SkinLoader offline(program.path(), nullptr);
    // Without a fetcher, web addresses give no tile, although the skin itself still loads.
    EXPECT_EQ(offline.loadSkin("web.skin", SkinLoadMode::Installed)->grabTile(SkinSet::Fresh), nullptr);
}

TEST(SkinLoader, EveryShippedSkinLoadsWithBothBandsAtBothResolutions)
{
    ProgramFolder program;
    // The shipped skins are copied so the loader reads them from a program folder of its own.
    std::filesystem::copy(NIMBREL_SKINS_DIR, program.skins(), std::filesystem::copy_options::recursive);
    SkinLoader loader(program.path(), nullptr);
    int skins = 0;
    for (const auto& entry : std::filesystem::directory_iterator(program.skins())) {
        if (entry.path().extension() != ".skin")
            continue;
        ++skins;
        const std::string name = entry.path().filename().string();
        std::unique_ptr<Skin> skin = loader.loadSkin(name, SkinLoadMode::Installed);
        ASSERT_NE(skin, nullptr) << name;
        EXPECT_FALSE(skin->title().empty()) << name;
        // Each shipped skin must set fresh colours of its own rather than keep the built-in ones.
        EXPECT_NE(skin->colours(SkinSet::Fresh), Skin::builtInColours(SkinSet::Fresh)) << name;
        for (SkinSet set : { SkinSet::Fresh, SkinSet::Stale }) {
            ASSERT_NE(skin->grabTile(set), nullptr) << name;
            EXPECT_EQ(skin->grabTile(set)->size().height, 5) << name;
            EXPECT_TRUE(skin->grabTile(set)->hasDoubleResolution()) << name;
        }
    }
    // Exactly five .skin files ship.
    EXPECT_EQ(skins, 5);
}
