/*
 * Checks the skin files in the folder that NIMBREL_SKINS_DIR names. Each *.skin file is read with
 * readMarkupFile, and its settings are looked up by slash-separated paths through textAt and
 * valueAt. The tests require five skins with distinct titles, and grab-tile pictures beside each
 * skin for its fresh and stale sets. Every palette colour must be in strict R.G.B form, each
 * skin's fresh base colour must differ, and text colours must reach at least 4.5 to 1 against both
 * gradient ends. The last test checks parseColour and contrast on known values.
 */
#include "markup/MarkupNode.h"
#include "markup/TreeBuilder.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string SkinsFolder = NIMBREL_SKINS_DIR;

const char* const ColourNames[] = { "basetop", "basebottom", "highlight", "shadow", "focushighlight",
    "focusshadow", "text", "focustext", "pressedtext", "viewedtext" };

struct Rgb
{
    int red;
    int green;
    int blue;
};

// Our own skin files write each colour exactly as "R.G.B", three numbers from 0 to 255.
std::optional<Rgb> parseColour(std::string_view text)
{
    // Each of the three fields takes one to three digits. A fourth digit ends the field early, so
    // in "1234.0.0" the '4' stands where a dot is required and the text is rejected.
    int values[3] = {};
    size_t position = 0;
    for (int index = 0; index < 3; ++index) {
        size_t start = position;
        int value = 0;
        while (
            position < text.size() && text[position] >= '0' && text[position] <= '9' && position - start < 3)
            value = value * 10 + (text[position++] - '0');
        // This rejects an empty field, as in "81..146", and any value above 255, as in
        // "300.70.146".
        if (position == start || value > 255)
            return std::nullopt;
        values[index] = value;
        if (index < 2) {
            if (position >= text.size() || text[position] != '.')
                return std::nullopt;
            ++position;
        }
    }
    // Any text after the third field is rejected; "81.70." already fails earlier, because its
    // third field is empty.
    if (position != text.size())
        return std::nullopt;
    return Rgb { values[0], values[1], values[2] };
}

// Relative luminance and contrast ratio as the Web Content Accessibility Guidelines define them.
double luminance(const Rgb& colour)
{
    auto linear = [](int channel) {
        // Each channel is scaled to the range 0 to 1 and then linearised; white gives a luminance
        // of 1 and black a luminance of 0.
        double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

double contrast(const Rgb& a, const Rgb& b)
{
    double lighter = std::max(luminance(a), luminance(b));
    double darker = std::min(luminance(a), luminance(b));
    // The 0.05 offsets bound the ratio: white on black gives 1.05 / 0.05 = 21.
    return (lighter + 0.05) / (darker + 0.05);
}

std::vector<std::string> skinNames()
{
    std::vector<std::string> names;
    // chopped(5) drops the ".skin" ending, so "a.skin" becomes "a".
    for (const QString& file : QDir(QString::fromStdString(SkinsFolder)).entryList({ "*.skin" }, QDir::Files))
        names.push_back(file.chopped(5).toStdString());
    return names;
}

std::unique_ptr<MarkupNode> readSkin(const std::string& name)
{
    return readMarkupFile(SkinsFolder + "/" + name + ".skin");
}

TEST(SkinFiles, FiveSkinsWithTitlesOfTheirOwn)
{
    std::vector<std::string> names = skinNames();
    EXPECT_EQ(names.size(), 5u);
    std::set<std::string> titles;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto skin = readSkin(name);
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->tag(), TagId::skin);
        std::optional<std::string> title = skin->textAt("skinidentity/title");
        ASSERT_TRUE(title.has_value());
        EXPECT_FALSE(title->empty());
        titles.insert(*title);
    }
    // Equal sizes mean that no two skins share a title.
    EXPECT_EQ(titles.size(), names.size());
}

TEST(SkinFiles, EverySetNamesItsOwnGrabTilesBesideTheSkin)
{
    for (const std::string& name : skinNames()) {
        auto skin = readSkin(name);
        ASSERT_NE(skin, nullptr);
        for (const char* set : { "fresh", "stale" }) {
            SCOPED_TRACE(name + " " + set);
            std::optional<std::string> location = skin->textAt((std::string(set) + "/grabtile").c_str());
            std::string file = name + "-" + set;
            // The skin must name its tile with exactly this text; the tile and its @2x version are
            // then opened from the skins folder itself.
            EXPECT_EQ(location, "file://./skins/" + file + ".png");
            QImage tile(QString::fromStdString(SkinsFolder + "/" + file + ".png"));
            QImage doubled(QString::fromStdString(SkinsFolder + "/" + file + "@2x.png"));
            EXPECT_EQ(tile.size(), QSize(20, 5));
            EXPECT_EQ(doubled.size(), QSize(40, 10));
        }
    }
}

TEST(SkinFiles, EveryColourIsThreeNumbersAndThePalettesDiffer)
{
    std::set<std::string> bases;
    for (const std::string& name : skinNames()) {
        auto skin = readSkin(name);
        ASSERT_NE(skin, nullptr);
        for (const char* set : { "fresh", "stale" }) {
            for (const char* colour : ColourNames) {
                std::string path = std::string(set) + "/" + colour;
                std::optional<std::string_view> value = skin->valueAt(path.c_str());
                ASSERT_TRUE(value.has_value()) << name << " " << path;
                EXPECT_TRUE(parseColour(*value).has_value()) << name << " " << path << ": " << *value;
            }
        }
        // The loop above has already asserted that fresh/basetop exists. Distinct values here
        // stand for palettes that differ from skin to skin.
        bases.insert(std::string(skin->valueAt("fresh/basetop").value_or("")));
    }
    EXPECT_EQ(bases.size(), skinNames().size());
}

// Headlines are drawn 11 pixels high over the gradient from basetop to basebottom: every text
// colour stands out from both ends by at least 4.5 to 1.
TEST(SkinFiles, TextColoursContrastWithTheWholeGradient)
{
    for (const std::string& name : skinNames()) {
        auto skin = readSkin(name);
        ASSERT_NE(skin, nullptr);
        for (const char* set : { "fresh", "stale" }) {
            // A missing setting becomes an empty string, which parseColour rejects, so the
            // assertions below report it.
            auto colour = [&](const char* which) {
                return parseColour(skin->valueAt((std::string(set) + "/" + which).c_str()).value_or(""));
            };
            std::optional<Rgb> top = colour("basetop");
            std::optional<Rgb> bottom = colour("basebottom");
            ASSERT_TRUE(top && bottom) << name << " " << set;
            for (const char* text : { "text", "focustext", "pressedtext", "viewedtext" }) {
                std::optional<Rgb> ink = colour(text);
                ASSERT_TRUE(ink) << name << " " << set << " " << text;
                EXPECT_GE(contrast(*ink, *top), 4.5) << name << " " << set << " " << text << " on basetop";
                EXPECT_GE(contrast(*ink, *bottom), 4.5)
                    << name << " " << set << " " << text << " on basebottom";
            }
        }
    }
}

TEST(SkinFiles, TheContrastCheckRejectsTooFaintText)
{
    // The built-in skin's visited text on its purple is meant to recede: 2.0 to 1, not enough.
    EXPECT_LT(contrast({ 172, 163, 229 }, { 116, 103, 196 }), 4.5);
    // White against black must give the largest possible ratio, 21.
    EXPECT_NEAR(contrast({ 255, 255, 255 }, { 0, 0, 0 }), 21.0, 1e-9);
    EXPECT_FALSE(parseColour("81..146").has_value());
    EXPECT_FALSE(parseColour("81.70.").has_value());
    EXPECT_FALSE(parseColour("300.70.146").has_value());
}

}
