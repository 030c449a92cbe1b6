#include "core/CommandLine.h"
#include "core/InstallationState.h"

#include "CoreTestSupport.h"
#include "core/Files.h"

#include <gtest/gtest.h>

TEST(CommandLineText, QuotesEveryArgumentButTheProgramsSwitches)
{
    EXPECT_EQ(formCommandLineText("/opt/nimbrel/nimbrel", {}), "/opt/nimbrel/nimbrel");
    EXPECT_EQ(formCommandLineText("/opt/nimbrel/nimbrel", { "/LOAD", "/home/ann/news.tesk" }),
        "/opt/nimbrel/nimbrel /LOAD \"/home/ann/news.tesk\"");
    EXPECT_EQ(
        formCommandLineText("/opt/nimbrel/nimbrel", { "/UNINSTALL" }), "/opt/nimbrel/nimbrel /UNINSTALL");
    EXPECT_EQ(formCommandLineText("nimbrel", { "/home/ann/My Tesks/a.tesk" }),
        "nimbrel \"/home/ann/My Tesks/a.tesk\"");
}

TEST(ImportSource, TheThreeFormsAndTheirLimits)
{
    struct Case
    {
        const char* text;
        std::optional<std::string> source;
    };
    const Case cases[] = {
        // "/LOAD", a blank and the quoted path (the file association's form).
        { "/opt/nimbrel/nimbrel /LOAD \"/home/ann/news.tesk\"", "/home/ann/news.tesk" },
        { "/opt/nimbrel/nimbrel /LOAD \"/a/b.tes\"", "/a/b.tes" },
        // "/LOAD" with fewer than five characters after it: nothing (p + 11 not inside the text).
        { "/opt/nimbrel/nimbrel /LOAD \"abc\"", std::nullopt },
        // "/LOAD" as part of a path is not the switch.
        { "/opt/nimbrel/nimbrel \"/data/LOADS/news.tesk\"", "/data/LOADS/news.tesk" },
        // A quoted path: the text between the last two quotes, the first past position 10.
        { "/opt/nimbrel/nimbrel \"/home/ann/news.tesk\"", "/home/ann/news.tesk" },
        { "/opt/nimbrel/nimbrel \"/home/ann/My Tesks/news.tesk\"", "/home/ann/My Tesks/news.tesk" },
        { "nimbrel \"/a/news.tesk\"", "\"/a/news.tesk\"" }, // first quote at 8: the third form applies
        // The program's name, a blank and the path.
        { "/usr/bin/nimbrel /home/ann/news.tesk", "/home/ann/news.tesk" },
        { "nimbrel abcd", std::nullopt }, // a source of fewer than five characters
        { "nimbrel abcde", "abcde" },
        // Nothing to import.
        { "/opt/nimbrel/nimbrel", std::nullopt },
        // The third form sees the switch; an uninstalling start never imports, so it goes no further.
        { "/opt/nimbrel/nimbrel /UNINSTALL", "/UNINSTALL" },
        { "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(importSource(c.text), c.source) << c.text;
}

TEST(ImportTeskFile, CopiesTheNamedFileIntoTheTeskFolder)
{
    TemporaryFolder root, elsewhere;
    ASSERT_TRUE(createFolders(root.file("mytesks")));
    writeFile(elsewhere.file("news.tesk"), "<tesk/>");

    EXPECT_TRUE(
        importTeskFile("/opt/nimbrel/nimbrel /LOAD \"" + (elsewhere.file("news.tesk")) + "\"", root.path()));
    EXPECT_EQ(readFile(root.file("mytesks/news.tesk")), "<tesk/>");

    // The very file in the Tesk folder: a copy under another name beside it.
    EXPECT_TRUE(
        importTeskFile("/opt/nimbrel/nimbrel \"" + (root.file("mytesks/news.tesk")) + "\"", root.path()));
    EXPECT_EQ(readFile(root.file("mytesks/news (2).tesk")), "<tesk/>");

    EXPECT_FALSE(importTeskFile("/opt/nimbrel/nimbrel /LOAD \"ab\"", root.path()));
    EXPECT_FALSE(
        importTeskFile("/opt/nimbrel/nimbrel \"" + (elsewhere.file("missing.tesk")) + "\"", root.path()));
    EXPECT_FALSE(importTeskFile("/opt/nimbrel/nimbrel \"" + elsewhere.path() + "/..\"", root.path()));
}

TEST(InstallationState, TheBuildValueAndTheUninstallSwitchDecide)
{
    struct Case
    {
        bool uninstall;
        std::optional<std::string> build;
        InstallationState state;
        int mode;
    };
    const Case cases[] = {
        { false, std::string("5659\0", 5), InstallationState::Normal, 0 },
        { false, "5659", InstallationState::Normal, 0 },
        { true, std::string("5659\0", 5), InstallationState::Uninstallation, 6 },
        { true, std::nullopt, InstallationState::Uninstallation, 6 },
        { false, "5658", InstallationState::Upgrade, 3 },
        { false, "1", InstallationState::Upgrade, 3 },
        { false, std::nullopt, InstallationState::NewInstallation, 1 },
        { false, "0", InstallationState::NewInstallation, 1 },
        { false, "not a number", InstallationState::NewInstallation, 1 },
        { false, "-4", InstallationState::NewInstallation, 1 },
        { false, "5660", InstallationState::NewerVersionPresent, 0 },
        { false, "99999999999999999999", InstallationState::NewerVersionPresent, 0 },
        { false, " 5659x", InstallationState::Normal, 0 },
    };
    for (const Case& c : cases) {
        std::optional<std::string_view> build;
        if (c.build)
            build = *c.build;
        InstallationState state = decideInstallationState(c.uninstall, build);
        EXPECT_EQ(state, c.state) << (c.build ? *c.build : "(missing)");
        EXPECT_EQ(installerMode(state), c.mode);
    }
}
