/*
 * Tests SkinRegistry, which keeps the built-in skin at index 0 ahead of the skins found in the
 * program's skins folder. It also keeps a working copy, current(), of the selected skin recoloured
 * to the hue setting, and carries the chosen skin name and hue to and from Settings. Each test
 * builds a registry from a SkinLoader. The loader reads either a temporary program folder or a
 * path that does not exist, so only the built-in skin is there. A CountingListener counts the
 * change notifications, and colours and band pixels are compared in HSL with a small hue
 * tolerance. The start-up tests write a preferences file, load Settings, call start(), and read
 * back what save() writes.
 */
#include "presentation/SkinRegistry.h"

#include "gfx/Image.h"
#include "prefs/Settings.h"
#include "presentation/Skin.h"
#include "presentation/SkinFixtures.h"
#include "presentation/SkinRegistryListener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Counts each notification, so a test can check how many times the registry reported a skin change
// or a glow change. The counters are public so that a test can reset them partway through.
class CountingListener final : public SkinRegistryListener
{
public:
    int skinChanges { 0 };
    int glowChanges { 0 };
    void skinChanged() override { ++skinChanges; }
    void alertGlowChanged() override { ++glowChanges; }
};

// Reads the RGB of one pixel of the Image's QImage and drops alpha, so that band pixels can be
// compared with Colour values.
Colour pixelAt(const Image& image, int x, int y)
{
    const QRgb pixel = image.pixels().pixel(x, y);
    return { uint8_t(qRed(pixel)), uint8_t(qGreen(pixel)), uint8_t(qBlue(pixel)) };
}

// Uses one EXPECT per channel, so the failure names the channel that is off. The tolerance is
// inclusive: with tolerance 1, a red of 11 passes against an expected 10.
void expectClose(Colour actual, Colour expected, int tolerance, const char* what)
{
    EXPECT_LE(std::abs(actual.red - expected.red), tolerance) << what;
    EXPECT_LE(std::abs(actual.green - expected.green), tolerance) << what;
    EXPECT_LE(std::abs(actual.blue - expected.blue), tolerance) << what;
}

// The hue distance, 0..180.
double hueDistance(double a, double b)
{
    // fmod of the absolute difference folds whole turns, and values past 180 are measured the
    // short way round. For example, a=350 and b=10 give 340, which becomes 20; a=-30 and b=330
    // give 360, which fmod makes 0.
    double d = std::fmod(std::abs(a - b), 360);
    return d > 180 ? 360 - d : d;
}

// Builds preferences.xml text with CRLF line ends and tab indents: `interface` goes inside the
// interface element and `settings` inside the settings element. The default leaves settings empty.
std::string preferences(std::string_view interface, std::string_view settings = "")
{
    return "<nimbrel>\r\n\t<interface>" + std::string(interface) + "</interface>\r\n\t<settings>"
        + std::string(settings) + "</settings>\r\n</nimbrel>\r\n";
}

} // namespace

TEST(SkinRegistry, ApplyingTheBaseHueLeavesEveryColourAndOtherHuesTurnTheBandToo)
{
    // The folder path does not exist, so the built-in skin is the only one. Null settings mean
    // nothing is stored.
    SkinRegistry registry(SkinLoader("/nonexistent", nullptr), nullptr);
    CountingListener listener;
    registry.setListener(&listener);
    // This reference is kept across applyHue: selected() keeps the unturned colours and band,
    // while current() gets the turned ones. Each later check compares the two.
    const Skin& selected = registry.selected();
    const int base = selected.baseHue();

    // The hue setting is stored as given, even past 360. hueDistance folds it when the turned
    // colour is checked.
    registry.applyHue(base + 120);
    EXPECT_EQ(registry.selected().hueSetting(), base + 120);
    const HslColour turned = toHsl(registry.current().colours(SkinSet::Fresh).basetop);
    EXPECT_NEAR(hueDistance(turned.hue, base + 120), 0, 2);
    // Pixel (10, 2) lies inside the 20 by 5 band, on its middle row.
    const Colour bandPixel = pixelAt(*registry.current().grabTile(SkinSet::Fresh), 10, 2);
    const Colour sourcePixel = pixelAt(*selected.grabTile(SkinSet::Fresh), 10, 2);
    // The turned band pixel's hue must lie 120 degrees from the same pixel of the unturned band.
    EXPECT_NEAR(hueDistance(toHsl(bandPixel).hue, toHsl(sourcePixel).hue + 120), 0, 3);
    // Greys have no hue to turn.
    EXPECT_EQ(registry.current().colours(SkinSet::Stale).basetop, selected.colours(SkinSet::Stale).basetop);

    // resetHue puts the setting back to the skin's base hue.
    registry.resetHue();
    EXPECT_EQ(registry.selected().hueSetting(), base);
    // Exactly, not up to rounding: a restart applies the stored hue, and must not shift a shade.
    for (SkinSet set : { SkinSet::Fresh, SkinSet::Stale }) {
        for (const SkinColours::Field& field : SkinColours::fields)
            EXPECT_EQ(registry.current().colours(set).*field.colour, selected.colours(set).*field.colour)
                << field.name;
    }
    EXPECT_EQ(pixelAt(*registry.current().grabTile(SkinSet::Fresh), 10, 2), sourcePixel);
    // One notification comes from applyHue and one from resetHue. Attaching the listener adds
    // none.
    EXPECT_EQ(listener.skinChanges, 2);
}

TEST(SkinRegistry, ANegativeTurnGoesRoundTheOtherWay)
{
    SkinRegistry registry(SkinLoader("/nonexistent", nullptr), nullptr);
    const int base = registry.selected().baseHue();
    // base - 90 is the same turn as base + 270. The check shows that a setting below the base is
    // accepted and wraps round.
    registry.applyHue(base - 90);
    EXPECT_NEAR(hueDistance(toHsl(registry.current().colours(SkinSet::Fresh).basetop).hue, base + 270), 0, 2);
}

TEST(SkinRegistry, TheGlowFollowsTheHueAndSelectingASkinKeepsItsLevel)
{
    ProgramFolder program;
    // A green band image plus a skin file that points the Moss skin at it, by a path relative to
    // the program folder.
    program.write("skins/moss.png", pngBytes({ 20, 140, 60 }));
    program.write("skins/moss.skin", skinText("Moss", "file://./skins/moss.png"));
    SkinRegistry registry(SkinLoader(program.path(), nullptr), nullptr);
    CountingListener listener;
    registry.setListener(&listener);

    // 14 is the top of the alert level's clamped range, which scales the band's lightness to 140
    // percent. That is why the bright band's lightness must beat the plain band's by more than 1.3
    // times.
    registry.setAlertLevel(14);
    EXPECT_EQ(listener.glowChanges, 1);
    ASSERT_NE(registry.current().brightGrabTile(), nullptr);
    const double plainLightness
        = toHsl(pixelAt(*registry.current().grabTile(SkinSet::Fresh), 4, 2)).lightness;
    EXPECT_GT(toHsl(pixelAt(*registry.current().brightGrabTile(), 4, 2)).lightness, plainLightness * 1.3);

    // The bright band is made again from the turned band.
    registry.applyHue(registry.selected().baseHue() + 180);
    // Both samples are taken after the hue turn, so the bright band must have been rebuilt from
    // the turned band to match its hue within 4 degrees.
    const Colour turnedBand = pixelAt(*registry.current().grabTile(SkinSet::Fresh), 4, 2);
    const Colour bright = pixelAt(*registry.current().brightGrabTile(), 4, 2);
    EXPECT_NEAR(hueDistance(toHsl(bright).hue, toHsl(turnedBand).hue), 0, 4);

    // refreshSkinList returns only the titles of skins it had not listed before. Index 1 is the
    // first folder skin, because index 0 is the built-in skin.
    ASSERT_EQ(registry.refreshSkinList(), (std::vector<std::string> { "Moss" }));
    ASSERT_TRUE(registry.selectSkin(1));
    EXPECT_EQ(registry.selectedIndex(), 1);
    EXPECT_EQ(registry.current().title(), "Moss");
    // The alert level carries over to the newly selected skin, and its bright band is built from
    // Moss's own band.
    EXPECT_EQ(registry.current().alertLevel(), 14);
    ASSERT_NE(registry.current().brightGrabTile(), nullptr);
    EXPECT_GT(toHsl(pixelAt(*registry.current().brightGrabTile(), 4, 2)).lightness,
        toHsl(pixelAt(*registry.current().grabTile(SkinSet::Fresh), 4, 2)).lightness);
    // Its own hue, not the hue the built-in skin was turned to.
    expectClose(registry.current().colours(SkinSet::Fresh).basetop, { 10, 120, 60 }, 1, "basetop");

    // With two entries, 2 and -1 are both out of range: each call fails and leaves the selection
    // at 1.
    EXPECT_FALSE(registry.selectSkin(2));
    EXPECT_FALSE(registry.selectSkin(-1));
    EXPECT_EQ(registry.selectedIndex(), 1);
}

TEST(SkinRegistry, RefreshingTheListFollowsTheSkinsFolderAndFallsBackToTheBuiltInSkin)
{
    ProgramFolder program;
    // alpha.skin has no band, Beta.SKIN has an uppercase extension, notes.txt is not a skin and
    // broken.skin is empty. Only Alpha and Beta become entries.
    program.write("skins/alpha.skin", skinText("Alpha", ""));
    program.write("skins/beta.png", pngBytes({ 200, 100, 0 }));
    program.write("skins/Beta.SKIN", skinText("Beta", "file://./skins/beta.png"));
    program.write("skins/notes.txt", "not a skin");
    program.write("skins/broken.skin", "");
    auto settings = Settings::load(program.path());
    SkinRegistry registry(SkinLoader(program.path(), nullptr), settings.get());
    CountingListener listener;
    registry.setListener(&listener);

    // The first refresh reports both new titles in this order. The built-in skin plus Alpha and
    // Beta make a count of 3.
    EXPECT_EQ(registry.refreshSkinList(), (std::vector<std::string> { "Beta", "Alpha" }));
    EXPECT_EQ(registry.count(), 3);
    // A second refresh with nothing changed on disk reports no new titles.
    EXPECT_EQ(registry.refreshSkinList(), std::vector<std::string> {});
    ASSERT_TRUE(registry.selectSkin(1));
    // name() is the file name with its case as on disk. Selecting a skin writes that name into the
    // settings and marks them changed.
    EXPECT_EQ(registry.name(1), "Beta.SKIN");
    EXPECT_EQ(settings->applicationValues().currentSkin, "Beta.SKIN");
    EXPECT_TRUE(settings->isChanged());
    registry.setAlertLevel(5);

    // Removing the selected skin's file and adding Gamma makes the refresh drop Beta, move Alpha
    // to 1 and put Gamma at 2. It falls back to the built-in skin at 0, keeps alert level 5,
    // clears currentSkin and sends one skinChanged.
    std::filesystem::remove(program.file("skins/Beta.SKIN"));
    program.write("skins/gamma.skin", skinText("Gamma", ""));
    // Reset so that only the refresh's notification is counted.
    listener.skinChanges = 0;
    EXPECT_EQ(registry.refreshSkinList(), (std::vector<std::string> { "Gamma" }));
    EXPECT_EQ(registry.count(), 3);
    EXPECT_EQ(registry.title(1), "Alpha");
    EXPECT_EQ(registry.title(2), "Gamma");
    EXPECT_EQ(registry.selectedIndex(), 0);
    EXPECT_EQ(registry.current().title(), "Default");
    EXPECT_EQ(registry.current().alertLevel(), 5);
    EXPECT_EQ(settings->applicationValues().currentSkin, std::nullopt);
    EXPECT_EQ(listener.skinChanges, 1);

    // An emptied folder leaves the built-in skin alone.
    std::filesystem::remove_all(program.skins());
    EXPECT_EQ(registry.refreshSkinList(), std::vector<std::string> {});
    // Only the built-in skin is left.
    EXPECT_EQ(registry.count(), 1);
}

TEST(SkinRegistry, StartsWithTheStoredSkinAndHueAndWritesThemBack)
{
    ProgramFolder program;
    program.write("skins/moss.skin", skinText("Moss", ""));
    // The stored skin name and hue, which start() must apply.
    program.write("preferences.xml", preferences("<currentskin>moss.skin</currentskin><hue>200</hue>"));
    auto settings = Settings::load(program.path());
    SkinRegistry registry(SkinLoader(program.path(), nullptr), settings.get());
    registry.start();

    // moss.skin is the only folder skin, so it sits at index 1.
    EXPECT_EQ(registry.selectedIndex(), 1);
    EXPECT_EQ(registry.current().name(), "moss.skin");
    EXPECT_EQ(registry.selected().hueSetting(), 200);
    EXPECT_NEAR(hueDistance(toHsl(registry.current().colours(SkinSet::Fresh).basetop).hue, 200), 0, 2);
    // start() only applied the stored values and changed none, so the settings stay unchanged.
    EXPECT_FALSE(settings->isChanged());

    // Changing the hue marks the settings changed, and save() writes both the skin name and the
    // new hue.
    registry.applyHue(77);
    EXPECT_TRUE(settings->isChanged());
    ASSERT_TRUE(settings->save());
    const std::string written = readFile(program.file("preferences.xml"));
    EXPECT_NE(written.find("<currentskin>moss.skin</currentskin>"), std::string::npos);
    EXPECT_NE(written.find("<hue>77</hue>"), std::string::npos);
}

TEST(SkinRegistry, TheStoredFileDecidesSkinAndHueAtStart)
{
    // Where nothing usable is stored, the working copy keeps the built-in fresh basetop's hue.
    const Colour builtInTop = Skin::builtInColours(SkinSet::Fresh).basetop;
    const struct
    {
        const char* what;
        std::string file; // none: no preferences file
        std::string selectedName;
        double hue; // of the working copy's fresh basetop
    } cases[] = {
        { "no file", "", "", toHsl(builtInTop).hue },
        { "no hue stored", preferences("<currentskin></currentskin>"), "", 0 },
        { "no interface section", "<nimbrel>\r\n\t<settings>\r\n\t</settings>\r\n</nimbrel>\r\n", "",
            toHsl(builtInTop).hue },
        { "a skin that is gone", preferences("<currentskin>gone.skin</currentskin><hue>30</hue>"), "", 30 },
        { "an earlier version's path",
            preferences("<currentskin>elsewhere/old.skin</currentskin><hue>300</hue>",
                "<autoremove>true</autoremove>"),
            "old.skin", 300 },
    };
    // Each case gets its own folder. elsewhere/old.skin is always written, but only the last case
    // names it.
    for (const auto& c : cases) {
        ProgramFolder program;
        program.write("elsewhere/old.skin", skinText("Old", ""));
        // An empty file string means that no preferences.xml is written at all.
        if (!c.file.empty())
            program.write("preferences.xml", c.file);
        // The expected hues trace how start() reads each file. An interface section with an empty
        // currentskin and no hue gives hue 0, while a file with no interface section keeps the
        // built-in hue. A missing skin falls back to the built-in one but still applies hue 30. A
        // stored name with a folder part ends with a skin named old.skin at hue 300.
        auto settings = Settings::load(program.path());
        SkinRegistry registry(SkinLoader(program.path(), nullptr), settings.get());
        registry.start();
        EXPECT_EQ(registry.current().name(), c.selectedName) << c.what;
        EXPECT_NEAR(hueDistance(toHsl(registry.current().colours(SkinSet::Fresh).basetop).hue, c.hue), 0, 2)
            << c.what;
    }
}

TEST(SkinRegistry, ASkinThatFailsToLoadIsNotWrittenBackAsTheCurrentOne)
{
    const struct
    {
        const char* what;
        // When true, a directory named broken.skin stands where the skin file would be, so there
        // is an entry by that name that cannot be loaded.
        bool folderInItsPlace; // else nothing by that name
    } cases[] = {
        { "a skin that is gone", false },
        { "a skin that cannot be read", true },
    };
    for (const auto& c : cases) {
        ProgramFolder program;
        if (c.folderInItsPlace)
            std::filesystem::create_directories(program.skins() + "/broken.skin");
        program.write("preferences.xml", preferences("<currentskin>broken.skin</currentskin><hue>30</hue>"));
        auto settings = Settings::load(program.path());
        SkinRegistry registry(SkinLoader(program.path(), nullptr), settings.get());
        // In both cases start() falls back to the built-in skin, whose name is empty.
        registry.start();
        ASSERT_EQ(registry.current().name(), "") << c.what;
        ASSERT_TRUE(settings->save()) << c.what;
        const std::string written = readFile(program.file("preferences.xml"));
        // The saved file names no skin but keeps the stored hue of 30.
        EXPECT_NE(written.find("<currentskin></currentskin>"), std::string::npos) << c.what << "\n" << written;
        EXPECT_NE(written.find("<hue>30</hue>"), std::string::npos) << c.what;
    }
}

TEST(SkinRegistry, AFirstStartSavesTheBuiltInHueSoThatTheNextStartLooksTheSame)
{
    ProgramFolder program;
    Colour firstTop;
    {
        // No preferences file exists at first, so this start uses the built-in skin and hue.
        // save() then writes them.
        auto settings = Settings::load(program.path());
        SkinRegistry registry(SkinLoader(program.path(), nullptr), settings.get());
        registry.start();
        firstTop = registry.current().colours(SkinSet::Fresh).basetop;
        ASSERT_TRUE(settings->save());
    }
    auto settings = Settings::load(program.path());
    SkinRegistry registry(SkinLoader(program.path(), nullptr), settings.get());
    // The second start reads what the first one saved, and must give the same fresh basetop hue
    // within 2 degrees.
    registry.start();
    EXPECT_NEAR(hueDistance(toHsl(registry.current().colours(SkinSet::Fresh).basetop).hue, toHsl(firstTop).hue), 0, 2);
}
