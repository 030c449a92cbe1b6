#include "support/Eventually.h"
#include "support/MarkupPicture.h"
#include "support/TemporaryFolder.h"
#include "support/TestFiles.h"

#include "core/Files.h"
#include "core/JobPool.h"
#include "core/Process.h"
#include "markup/MarkupNode.h"
#include "net/BrowserList.h"
#include "net/NetworkSettings.h"
#include "prefs/ApplicationValueHolder.h"
#include "prefs/Settings.h"
#include "script/RefreshTimeLimit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uint32_t Now = 1'700'000'040;

// The file written from the defaults, as Nimbrel writes it without a preferences file.
const std::string DefaultFile = "<nimbrel>\r\n"
                                "\t<interface>\r\n"
                                "\t\t<screenx>50</screenx>\r\n"
                                "\t\t<screeny>63</screeny>\r\n"
                                "\t\t<ustate>0</ustate>\r\n"
                                "\t\t<currentskin></currentskin>\r\n"
                                "\t\t<hue>0</hue>\r\n"
                                "\t\t<alpha>255</alpha>\r\n"
                                "\t\t<zoomdelay>24</zoomdelay>\r\n"
                                "\t\t<zoomrate>8</zoomrate>\r\n"
                                "\t\t<alpha>255</alpha>\r\n"
                                "\t</interface>\r\n"
                                "\t<settings>\r\n"
                                "\t\t<scriptthreads>4</scriptthreads>\r\n"
                                "\t\t<autoscroll>false</autoscroll>\r\n"
                                "\t\t<autoscrollspeed>10</autoscrollspeed>\r\n"
                                "\t\t<browsercommand></browsercommand>\r\n"
                                "\t\t<alwaysontop>false</alwaysontop>\r\n"
                                "\t\t<online>true</online>\r\n"
                                "\t\t<nbupgrades>true</nbupgrades>\r\n"
                                "\t\t<teskupgrades>false</teskupgrades>\r\n"
                                "\t\t<lastnbupgrade>0</lastnbupgrade>\r\n"
                                "\t\t<lasttupgrade>0</lasttupgrade>\r\n"
                                "\t\t<timeout>15</timeout>\r\n"
                                "\t\t<today>0</today>\r\n"
                                "\t\t<firstrun>0</firstrun>\r\n"
                                "\t\t<autoremovefreq>1</autoremovefreq>\r\n"
                                "\t\t<proxtype>0</proxtype>\r\n"
                                "\t\t<proxport>0</proxport>\r\n"
                                "\t\t<proxauth>false</proxauth>\r\n"
                                "\t</settings>\r\n"
                                "\r\n"
                                "</nimbrel>";

// A file with every key away from its default, in the written layout.
const std::string FullFile = "<nimbrel>\r\n"
                             "\t<interface>\r\n"
                             "\t\t<screenx>-120</screenx>\r\n"
                             "\t\t<screeny>300</screeny>\r\n"
                             "\t\t<ustate>0</ustate>\r\n"
                             "\t\t<currentskin>ocean.skin</currentskin>\r\n"
                             "\t\t<hue>-40</hue>\r\n"
                             "\t\t<alpha>200</alpha>\r\n"
                             "\t\t<zoomdelay>30</zoomdelay>\r\n"
                             "\t\t<zoomrate>12</zoomrate>\r\n"
                             "\t\t<alpha>200</alpha>\r\n"
                             "\t</interface>\r\n"
                             "\t<settings>\r\n"
                             "\t\t<developer>true</developer>\r\n"
                             "\t\t<scriptthreads>7</scriptthreads>\r\n"
                             "\t\t<autoscroll>true</autoscroll>\r\n"
                             "\t\t<autoscrollspeed>33</autoscrollspeed>\r\n"
                             "\t\t<browsercommand>firefox -new-window %url</browsercommand>\r\n"
                             "\t\t<alwaysontop>true</alwaysontop>\r\n"
                             "\t\t<online>false</online>\r\n"
                             "\t\t<nbupgrades>false</nbupgrades>\r\n"
                             "\t\t<teskupgrades>true</teskupgrades>\r\n"
                             "\t\t<lastnbupgrade>1690000000</lastnbupgrade>\r\n"
                             "\t\t<lasttupgrade>1690000100</lasttupgrade>\r\n"
                             "\t\t<timeout>120</timeout>\r\n"
                             "\t\t<scripttimeout>45</scripttimeout>\r\n"
                             "\t\t<today>1690000200</today>\r\n"
                             "\t\t<firstrun>1600000000</firstrun>\r\n"
                             "\t\t<desktopnotify>false</desktopnotify>\r\n"
                             "\t\t<autoremovefreq>0</autoremovefreq>\r\n"
                             "\t\t<proxtype>2</proxtype>\r\n"
                             "\t\t<proxaddr>proxy.example.org</proxaddr>\r\n"
                             "\t\t<proxport>3128</proxport>\r\n"
                             "\t\t<proxauth>true</proxauth>\r\n"
                             "\t\t<proxuser>ann</proxuser>\r\n"
                             "\t\t<proxpass>s3cret</proxpass>\r\n"
                             "\t</settings>\r\n"
                             "\r\n"
                             "</nimbrel>";

void resetProcessWideValues()
{
    Process::resetForTests();
}

// The Application's side of the settings: keeps the stored values it is given and, at a save,
// gives back the Application's own values as it holds them then.
class RecordingValueHolder final : public ApplicationValueHolder
{
public:
    void takeStoredValues(const ApplicationSettings& values) override
    {
        taken = values;
        held = values;
    }
    void giveStoredValues(ApplicationSettings& values) const override
    {
        values.online = held.online;
        values.alpha = held.alpha;
        values.alwaysOnTop = held.alwaysOnTop;
        values.today = held.today;
        values.scriptThreads = held.scriptThreads;
        values.lastNbUpgrade = held.lastNbUpgrade;
        values.lastTeskUpgrade = held.lastTeskUpgrade;
    }

    ApplicationSettings taken;
    ApplicationSettings held;
};

class SettingsFile : public testing::Test
{
protected:
    SettingsFile() { resetProcessWideValues(); }
    ~SettingsFile() override { resetProcessWideValues(); }

    std::string path() const { return folder.file("preferences.xml"); }
    SettingsHolders holders() { return { &browsers, &network, &refreshTimeLimit }; }
    std::unique_ptr<Settings> loadWith(const std::string& content)
    {
        writeFile(path(), content);
        return Settings::load(folder.path(), holders());
    }

    TemporaryFolder folder;
    BrowserList browsers { [](std::string_view) { return std::string(); } };
    NetworkSettingsHolder network;
    RefreshTimeLimit refreshTimeLimit { 7 };
};

TEST_F(SettingsFile, WithoutAFileEveryValueHasItsDefault)
{
    auto settings = Settings::load(folder.path(), holders());
    EXPECT_EQ(settings->root(), nullptr);
    EXPECT_EQ(settings->path(), path());
    ApplicationSettings application;
    application.alpha = 1;
    settings->readApplicationKeys(application, Now);
    EXPECT_EQ(application.originX, 50);
    EXPECT_EQ(application.originY, 63);
    EXPECT_EQ(application.alpha, 255);
    EXPECT_EQ(application.currentSkin, std::nullopt);
    EXPECT_EQ(application.scriptThreads, 4);
    EXPECT_TRUE(application.online);
    EXPECT_EQ(application.firstRun, 0u);
    const NetworkSettings connection = network.current();
    EXPECT_EQ(connection.timeout, 15u);
    EXPECT_EQ(connection.mode, ConnectionMode::Direct);
    EXPECT_EQ(refreshTimeLimit.seconds(), 120u);
    CollectionSettings collection;
    settings->readCollectionKeys(collection);
    EXPECT_EQ(collection.autoRemoveDays, 1);
    EXPECT_EQ(collection.zoomDelay, 24);
    EXPECT_FALSE(Process::developer);
}

TEST_F(SettingsFile, WithoutAFileTheWrittenFileHoldsEveryKeyWithItsDefault)
{
    auto settings = Settings::load(folder.path(), holders());
    ASSERT_TRUE(settings->save());
    EXPECT_EQ(readFile(path()), DefaultFile);
}

TEST_F(SettingsFile, IsCreatedReadableByItsOwnerOnly)
{
    auto settings = Settings::load(folder.path(), holders());
    ASSERT_TRUE(settings->save());
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SettingsFile, AFileInTheWrittenLayoutIsWrittenBackByteForByte)
{
    auto settings = loadWith(FullFile);
    EXPECT_TRUE(Process::developer);
    EXPECT_EQ(network.current().proxyPassword, "s3cret");
    ASSERT_TRUE(settings->save());
    EXPECT_EQ(readFile(path()), FullFile);
}

TEST_F(SettingsFile, TheHoldersValuesAreWrittenAtTheMomentOfSaving)
{
    auto settings = loadWith(FullFile);
    RecordingValueHolder application;
    settings->applyTo(application);
    settings->setApplication(&application);
    application.held.alpha = 99;
    application.held.today = Now;
    settings->applicationValues().currentSkin.reset();
    NetworkSettings connection = network.current();
    connection.proxyPassword.clear();
    connection.mode = ConnectionMode::System;
    network.setCurrent(connection);
    Process::developer = false;
    ASSERT_TRUE(settings->save());
    std::string written = readFile(path());
    EXPECT_NE(written.find(
                  "\t\t<alpha>99</alpha>\r\n\t\t<zoomdelay>30</zoomdelay>\r\n\t\t<zoomrate>12</zoomrate>\r\n"
                  "\t\t<alpha>99</alpha>\r\n"),
        std::string::npos);
    EXPECT_NE(written.find("<currentskin></currentskin>"), std::string::npos);
    EXPECT_NE(written.find("<today>" + std::to_string(Now) + "</today>"), std::string::npos);
    EXPECT_NE(written.find("<online>false</online>"), std::string::npos);
    EXPECT_NE(written.find("<proxtype>1</proxtype>"), std::string::npos);
    EXPECT_EQ(written.find("proxpass"), std::string::npos);
    EXPECT_EQ(written.find("developer"), std::string::npos);
}

struct KeyCase
{
    const char* section;
    const char* key;
    const char* value; // nullptr: an empty element
    std::function<int64_t(const ApplicationSettings&, const NetworkSettings&, const CollectionSettings&)>
        read;
    int64_t expected;
};

void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << c.key << "=" << (c.value ? c.value : "(empty)");
}

class SettingsKey : public testing::TestWithParam<KeyCase>
{
};

TEST_P(SettingsKey, ReadsItsFormWithinItsRange)
{
    resetProcessWideValues();
    const KeyCase& c = GetParam();
    TemporaryFolder folder;
    std::string element = std::string("<") + c.key + ">" + (c.value ? c.value : "") + "</" + c.key + ">";
    writeFile(folder.file("preferences.xml"),
        std::string("<nimbrel><") + c.section + ">" + element + "</" + c.section + "></nimbrel>");
    NetworkSettingsHolder network;
    auto settings = Settings::load(folder.path(), { .network = &network });
    ApplicationSettings application;
    settings->readApplicationKeys(application, Now);
    CollectionSettings collection;
    settings->readCollectionKeys(collection);
    EXPECT_EQ(c.read(application, network.current(), collection), c.expected);
    resetProcessWideValues();
}

using A = const ApplicationSettings&;
using N = const NetworkSettings&;
using C = const CollectionSettings&;

INSTANTIATE_TEST_SUITE_P(Cases, SettingsKey,
    testing::Values(KeyCase { "settings", "timeout", "400", [](A, N n, C) { return n.timeout; }, 15 },
        KeyCase { "settings", "timeout", "300", [](A, N n, C) { return n.timeout; }, 300 },
        KeyCase { "settings", "timeout", "4", [](A, N n, C) { return n.timeout; }, 15 },
        KeyCase { "settings", "timeout", "5", [](A, N n, C) { return n.timeout; }, 5 },
        KeyCase { "settings", "scriptthreads", "0", [](A a, N, C) { return a.scriptThreads; }, 4 },
        KeyCase { "settings", "scriptthreads", "10", [](A a, N, C) { return a.scriptThreads; }, 10 },
        KeyCase { "settings", "scriptthreads", "11", [](A a, N, C) { return a.scriptThreads; }, 4 },
        KeyCase { "settings", "scriptthreads", " 3 threads", [](A a, N, C) { return a.scriptThreads; }, 3 },
        KeyCase { "settings", "online", "TRUE", [](A a, N, C) { return a.online; }, false },
        KeyCase { "settings", "online", nullptr, [](A a, N, C) { return a.online; }, true },
        KeyCase { "settings", "online", "1", [](A a, N, C) { return a.online; }, false },
        KeyCase { "settings", "alwaysontop", "true", [](A a, N, C) { return a.alwaysOnTop; }, true },
        KeyCase { "settings", "desktopnotify", "false", [](A a, N, C) { return a.desktopNotify; }, false },
        KeyCase { "settings", "desktopnotify", nullptr, [](A a, N, C) { return a.desktopNotify; }, true },
        KeyCase { "settings", "desktopnotify", "true", [](A a, N, C) { return a.desktopNotify; }, true },
        KeyCase { "interface", "desktopnotify", "false", [](A a, N, C) { return a.desktopNotify; }, true },
        KeyCase { "settings", "nbupgrades", "no", [](A a, N, C) { return a.nbUpgrades; }, false },
        KeyCase { "settings", "proxtype", "7", [](A, N n, C) { return static_cast<int>(n.mode); }, 0 },
        KeyCase { "settings", "proxtype", "1", [](A, N n, C) { return static_cast<int>(n.mode); }, 1 },
        KeyCase { "settings", "proxtype", "2", [](A, N n, C) { return static_cast<int>(n.mode); }, 2 },
        KeyCase { "settings", "proxport", "65536", [](A, N n, C) { return n.proxyPort; }, 0 },
        KeyCase { "settings", "proxport", "8080", [](A, N n, C) { return n.proxyPort; }, 8080 },
        KeyCase { "settings", "firstrun", "0x10", [](A a, N, C) { return a.firstRun; }, 16 },
        KeyCase { "settings", "firstrun", "010", [](A a, N, C) { return a.firstRun; }, 8 },
        KeyCase { "settings", "firstrun", "0", [](A a, N, C) { return a.firstRun; }, Now },
        KeyCase { "settings", "firstrun", "x", [](A a, N, C) { return a.firstRun; }, Now },
        KeyCase { "settings", "firstrun", "99999999999", [](A a, N, C) { return a.firstRun; }, 4294967295 },
        KeyCase {
            "settings", "firstrun", "1600000000", [](A a, N, C) { return a.lastNbUpgrade; }, 1600000000 },
        KeyCase {
            "settings", "firstrun", "1600000000", [](A a, N, C) { return a.lastTeskUpgrade; }, 1600000000 },
        KeyCase { "settings", "today", "4000000000", [](A a, N, C) { return a.today; }, Now },
        KeyCase { "settings", "today", "1600000000", [](A a, N, C) { return a.today; }, 1600000000 },
        KeyCase { "settings", "autoremovefreq", "15", [](A, N, C c) { return c.autoRemoveDays; }, 1 },
        KeyCase { "settings", "autoremovefreq", "0", [](A, N, C c) { return c.autoRemoveDays; }, 0 },
        KeyCase { "settings", "autoremovefreq", "14", [](A, N, C c) { return c.autoRemoveDays; }, 14 },
        KeyCase { "settings", "autoscrollspeed", "0", [](A, N, C c) { return c.autoscrollSpeed; }, 10 },
        KeyCase { "settings", "autoscrollspeed", "60", [](A, N, C c) { return c.autoscrollSpeed; }, 60 },
        KeyCase { "settings", "autoscroll", "true", [](A, N, C c) { return c.autoscroll; }, true },
        KeyCase { "interface", "zoomdelay", "65", [](A, N, C c) { return c.zoomDelay; }, 24 },
        KeyCase { "interface", "zoomrate", "64", [](A, N, C c) { return c.zoomRate; }, 64 },
        KeyCase { "interface", "zoomrate", "0", [](A, N, C c) { return c.zoomRate; }, 8 },
        KeyCase { "interface", "alpha", "256", [](A a, N, C) { return a.alpha; }, 255 },
        KeyCase { "interface", "alpha", "-1", [](A a, N, C) { return a.alpha; }, 255 },
        KeyCase { "interface", "alpha", "0", [](A a, N, C) { return a.alpha; }, 0 },
        KeyCase { "interface", "screenx", " -12px", [](A a, N, C) { return a.originX; }, -12 },
        KeyCase { "interface", "screeny", "abc", [](A a, N, C) { return a.originY; }, 0 },
        KeyCase { "interface", "hue", "-180", [](A a, N, C) { return a.hue; }, -180 },
        KeyCase { "interface", "alpha", "7", [](A a, N, C) { return a.originY; }, 50 }));

TEST_F(SettingsFile, TheApplicationTakesItsValues)
{
    auto settings = loadWith(FullFile);
    RecordingValueHolder application;
    settings->applyTo(application);
    const ApplicationSettings& taken = application.taken;
    EXPECT_FALSE(taken.online);
    EXPECT_EQ(taken.alpha, 200);
    EXPECT_TRUE(taken.alwaysOnTop);
    EXPECT_EQ(taken.today, 1690000200u);
    EXPECT_EQ(taken.scriptThreads, 7);
    EXPECT_EQ(taken.lastNbUpgrade, 1690000000u);
    EXPECT_EQ(taken.lastTeskUpgrade, 1690000100u);
}

TEST_F(SettingsFile, TheFirstOfTwoElementsCounts)
{
    auto settings = loadWith("<nimbrel><interface><alpha>10</alpha><alpha>20</alpha></interface></nimbrel>");
    ApplicationSettings application;
    settings->readApplicationKeys(application, Now);
    EXPECT_EQ(application.alpha, 10);
}

TEST_F(SettingsFile, ARootOfAnotherNameIsReadAllTheSame)
{
    auto settings = loadWith("<!-- saved --><prefs><settings><timeout>60</timeout></settings></prefs>");
    ASSERT_NE(settings->root(), nullptr);
    EXPECT_EQ(network.current().timeout, 60u);
}

TEST_F(SettingsFile, TextValuesAreCopiedAndAbsentOnesLeftOut)
{
    auto settings = loadWith("<nimbrel><settings><browsercommand>my browser %url</browsercommand>"
                             "<proxaddr></proxaddr><proxuser>bob</proxuser></settings></nimbrel>");
    EXPECT_EQ(browsers.settingValue(), "my browser %url");
    EXPECT_EQ(network.current().proxyAddress, "");
    ASSERT_TRUE(settings->save());
    std::string written = readFile(path());
    EXPECT_EQ(written.find("proxaddr"), std::string::npos);
    EXPECT_NE(written.find("\t\t<proxuser>bob</proxuser>\r\n\t</settings>"), std::string::npos);
}

TEST_F(SettingsFile, TheBrowserCommandIsTheListsAtSavingAndTheFilesWithoutAList)
{
    writeFile(path(), "<nimbrel><settings><browsercommand>kept %url</browsercommand></settings></nimbrel>");
    {
        auto withoutList = Settings::load(folder.path());
        EXPECT_EQ(browsers.settingValue(), "");
        ASSERT_TRUE(withoutList->save());
    }
    EXPECT_NE(readFile(path()).find("<browsercommand>kept %url</browsercommand>"), std::string::npos);

    auto settings = Settings::load(folder.path(), holders());
    EXPECT_EQ(browsers.settingValue(), "kept %url");
    browsers.loadSetting("changed %url");
    ASSERT_TRUE(settings->save());
    EXPECT_NE(readFile(path()).find("<browsercommand>changed %url</browsercommand>"), std::string::npos);
}

TEST_F(SettingsFile, TheNetworkSettingsAreTheHoldersAtSavingAndTheFilesWithoutAHolder)
{
    writeFile(path(),
        "<nimbrel><settings><timeout>40</timeout><proxaddr>http://10.1.1.1</proxaddr>"
        "</settings></nimbrel>");
    {
        auto withoutHolder = Settings::load(folder.path());
        EXPECT_EQ(network.current().timeout, 15u);
        EXPECT_EQ(withoutHolder->fileNetwork().timeout, 40u);
        EXPECT_EQ(withoutHolder->fileNetwork().proxyAddress, "http://10.1.1.1");
        ASSERT_TRUE(withoutHolder->save());
    }
    EXPECT_NE(readFile(path()).find("<timeout>40</timeout>"), std::string::npos);
    EXPECT_NE(readFile(path()).find("<proxaddr>http://10.1.1.1</proxaddr>"), std::string::npos);

    auto settings = Settings::load(folder.path(), holders());
    EXPECT_EQ(network.current().timeout, 40u);
    NetworkSettings changed = network.current();
    changed.timeout = 90;
    changed.proxyAddress.clear();
    network.setCurrent(changed);
    ASSERT_TRUE(settings->save());
    EXPECT_NE(readFile(path()).find("<timeout>90</timeout>"), std::string::npos);
    EXPECT_EQ(readFile(path()).find("proxaddr"), std::string::npos);
}

TEST_F(SettingsFile, TheRefreshTimeLimitIsTheHoldersAtSavingAndTheFilesWithoutAHolder)
{
    writeFile(path(), "<nimbrel><settings><scripttimeout>45</scripttimeout></settings></nimbrel>");
    {
        auto withoutHolder = Settings::load(folder.path());
        EXPECT_EQ(refreshTimeLimit.seconds(), 7u);
        EXPECT_EQ(withoutHolder->fileRefreshTimeLimit(), 45u);
        ASSERT_TRUE(withoutHolder->save());
    }
    EXPECT_NE(readFile(path()).find("<scripttimeout>45</scripttimeout>"), std::string::npos);

    auto settings = Settings::load(folder.path(), holders());
    EXPECT_EQ(refreshTimeLimit.seconds(), 45u);
    refreshTimeLimit.setSeconds(0);
    ASSERT_TRUE(settings->save());
    EXPECT_NE(readFile(path()).find("<scripttimeout>0</scripttimeout>"), std::string::npos);
}

// The "scripttimeout" key: seconds up to a day, 0 for no limit, the default otherwise.
class ScriptTimeoutKey : public testing::TestWithParam<std::pair<const char*, uint32_t>>
{
};

TEST_P(ScriptTimeoutKey, ReadsWithinItsRange)
{
    const auto& [value, expected] = GetParam();
    TemporaryFolder folder;
    writeFile(folder.file("preferences.xml"),
        std::string("<nimbrel><settings><scripttimeout>") + value + "</scripttimeout></settings></nimbrel>");
    RefreshTimeLimit limit { 7 };
    auto settings = Settings::load(folder.path(), { .refreshTimeLimit = &limit });
    EXPECT_EQ(limit.seconds(), expected);
    EXPECT_EQ(settings->fileRefreshTimeLimit(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptTimeoutKey,
    testing::Values(std::pair { "0", 0u }, std::pair { "86400", 86400u }, std::pair { "86401", 120u },
        std::pair { "-5", 120u }, std::pair { "30", 30u }, std::pair { "", 120u }));

TEST_F(SettingsFile, ValuesHoldingMarkupCharactersReadBackExactly)
{
    const std::string command = "sh -c 'a < b && c' %url";
    const std::string skin = "<odd> & skin.skin";
    browsers.loadSetting(command);
    NetworkSettings connection;
    connection.proxyPassword = "p<a&s]]>s";
    network.setCurrent(connection);
    {
        auto settings = Settings::load(folder.path(), holders());
        settings->applicationValues().currentSkin = skin;
        ASSERT_TRUE(settings->save());
    }
    resetProcessWideValues();
    browsers.selectBrowser(0);
    network.setCurrent({});
    auto settings = Settings::load(folder.path(), holders());
    ApplicationSettings read;
    settings->readApplicationKeys(read, Now);
    EXPECT_EQ(read.currentSkin, skin);
    EXPECT_EQ(browsers.settingValue(), command);
    EXPECT_EQ(network.current().proxyPassword, "p<a&s]]>s");
}

TEST_F(SettingsFile, AFileOfAnEarlierVersionNamesItsSkinByPathAndLosesAutoremove)
{
    auto settings
        = loadWith("<nimbrel><interface><currentskin>C:\\Program Files\\Nimbrel\\skins\\ocean.skin"
                   "</currentskin></interface><settings><autoremove>true</autoremove></settings></nimbrel>");
    EXPECT_TRUE(settings->isEarlierVersion());
    ApplicationSettings application;
    settings->readApplicationKeys(application, Now);
    EXPECT_EQ(application.currentSkin, "ocean.skin");
    EXPECT_EQ(application.currentSkinPath, "C:\\Program Files\\Nimbrel\\skins\\ocean.skin");
    ASSERT_TRUE(settings->save());
    std::string written = readFile(path());
    EXPECT_NE(written.find("<currentskin>ocean.skin</currentskin>"), std::string::npos);
    EXPECT_EQ(written.find("autoremove>"), std::string::npos);
    settings->releaseTree();
    EXPECT_EQ(settings->root(), nullptr);
    EXPECT_TRUE(settings->isEarlierVersion());
}

TEST_F(SettingsFile, AFileOverTheUsualSizeLimitIsStillRead)
{
    std::string big = "<nimbrel><settings><timeout>77</timeout></settings><padding>";
    big.append(21 * 1024 * 1024, 'x');
    big += "</padding></nimbrel>";
    auto settings = loadWith(big);
    ASSERT_NE(settings->root(), nullptr);
    EXPECT_EQ(network.current().timeout, 77u);
}

TEST_F(SettingsFile, AChangeIsSavedAtTheFirstWholeMinuteAfterIt)
{
    auto settings = Settings::load(folder.path(), holders());
    uint32_t noon = 1'700'006'400; // a whole minute
    settings->saveIfDue(noon);
    EXPECT_FALSE(fileExists(path()));
    settings->markChanged();
    for (uint32_t now = noon + 30; now < noon + 60; ++now)
        settings->saveIfDue(now);
    EXPECT_FALSE(fileExists(path()));
    settings->saveIfDue(noon + 60);
    EXPECT_EQ(readFile(path()), DefaultFile);
    EXPECT_FALSE(settings->isChanged());

    std::remove(path().c_str());
    settings->saveIfDue(noon + 120);
    EXPECT_FALSE(fileExists(path()));
}

TEST_F(SettingsFile, ATimedSaveRunsOnABackgroundWorker)
{
    JobPool pool(0);
    pool.addThread(JobKind::Background);
    auto settings = Settings::load(folder.path(), holders());
    settings->setSavePool(&pool);
    settings->markChanged();
    settings->saveIfDue(1'700'006'400);
    EXPECT_TRUE(eventually([&] { return readFile(path()) == DefaultFile; }));
}

TEST_F(SettingsFile, ClosingSavesUnlessUninstalling)
{
    auto settings = Settings::load(folder.path(), holders());
    settings->close();
    EXPECT_EQ(readFile(path()), DefaultFile);
    EXPECT_EQ(settings->root(), nullptr);

    std::remove(path().c_str());
    Process::uninstalling = true;
    auto again = Settings::load(folder.path(), holders());
    again->markChanged();
    again->close();
    EXPECT_FALSE(fileExists(path()));
}

TEST_F(SettingsFile, AFileThatCannotBeWrittenStaysAsItWasAndTheChangeIsCleared)
{
    auto settings = Settings::load(folder.file("missing-folder"), holders());
    settings->markChanged();
    EXPECT_FALSE(settings->save());
    EXPECT_FALSE(settings->isChanged());
}

}

namespace {

TEST_F(SettingsFile, LoadingRemovesTheTemporaryFilesOfSavesWhoseProcessIsGone)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child);
    const std::string mine = std::to_string(::getpid());

    struct Case
    {
        std::string name;
        bool kept;
    };
    const Case cases[] = {
        { ".nimbrel-" + gone + "-0.tmp", false },
        { ".nimbrel-" + gone + "-17.tmp", false },
        { ".nimbrel-" + mine + "-0.tmp", true },
        { ".nimbrel-1-0.tmp", true }, // the init process always runs
        { ".nimbrel-" + gone + "-x.tmp", true },
        { ".nimbrel-" + gone + "-0.tmp.keep", true },
        { "nimbrel-" + gone + "-0.tmp", true },
    };
    for (const Case& file : cases)
        writeFile(folder.file(file.name), "half a save");
    const std::string folderNamed = ".nimbrel-" + gone + "-3.tmp";
    ASSERT_EQ(::mkdir(folder.file(folderNamed).c_str(), 0700), 0);
    const std::string link = ".nimbrel-" + gone + "-4.tmp";
    ASSERT_EQ(::symlink(folder.file("preferences.xml").c_str(), folder.file(link).c_str()), 0);
    writeFile(path(), DefaultFile);

    auto settings = Settings::load(folder.path(), holders());

    for (const Case& file : cases)
        EXPECT_EQ(fileExists(folder.file(file.name)), file.kept) << file.name;
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(folder.file(folderNamed).c_str(), &info), 0);
    EXPECT_EQ(::lstat(folder.file(link).c_str(), &info), 0);
    EXPECT_EQ(readFile(path()), DefaultFile);
}

}

// The program reads each stored entry when its turn comes; it must see what reading the whole
// file as one tree shows, in the same order, and the keys around the entries as well.
TEST_F(SettingsFile, EntriesReadOnDemandAreTheEntriesOfTheWholeFile)
{
    const std::string file
        = "<nimbrel>\r\n"
          "\t<interface><alpha>200</alpha></interface>\r\n"
          "\t<tesk><file>a.tesk</file><items><item><title>One &amp; two</title>"
          "<link><![CDATA[http://x/?a=1&b=2]]></link></item><!-- kept apart --></items></tesk>\r\n"
          "\t<tesk><file>b.tesk</file><visible>false</visible></tesk>\r\n"
          "\t<settings><scripttimeout>30</scripttimeout></settings>\r\n"
          "\t<tesk><file>after.tesk</file></tesk>\r\n"
          "</nimbrel>\r\n";
    writeFile(path(), file);
    auto pictures = [](const Settings& settings) {
        std::vector<std::string> seen;
        settings.forEachEntry([&](const MarkupNode& entry) {
            seen.push_back(describe(entry) + " " + std::string(entry.valueAt(TagId::file).value_or("?")) + " "
                + (entry.boolAt(true, TagId::visible) ? "shown" : "hidden"));
        });
        return seen;
    };
    auto whole = Settings::loadFile(path(), {}, Settings::EntryReading::Whole);
    auto onDemand = Settings::load(folder.path(), holders());
    std::vector<std::string> expected = pictures(*whole);
    ASSERT_EQ(expected.size(), 2u); // the entry after <settings> is not one of them
    EXPECT_NE(expected[0].find("a=1&b=2"), std::string::npos) << expected[0];
    EXPECT_EQ(pictures(*onDemand), expected);
    EXPECT_EQ(refreshTimeLimit.seconds(), 30u);
    ApplicationSettings application;
    onDemand->readApplicationKeys(application, Now);
    EXPECT_EQ(application.alpha, 200);

    onDemand->releaseTree();
    EXPECT_TRUE(pictures(*onDemand).empty());
}
