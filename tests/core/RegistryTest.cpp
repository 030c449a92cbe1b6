/*
 * Checks the registry functions, which keep each key as a folder and each value as a file under
 * the XDG configuration folder that the fixture points at a temporary folder. Text values are
 * stored with a trailing NUL byte and raw values exactly as given. A key must begin with a known
 * HKEY root. Reads of missing or empty values, key paths or value names that would leave the
 * store, and deleting a root or an absent key all fail.
 */
#include "core/Registry.h"

#include "CoreTestSupport.h"
#include "core/Files.h"

#include <gtest/gtest.h>

namespace {

class RegistryTest : public ::testing::Test
{
protected:
    TemporaryFolder m_config;
    // Declared after m_config so the folder exists first; every registry path in these tests then
    // resolves under it.
    ScopedEnvironment m_environment { "XDG_CONFIG_HOME", m_config.path() };
};

}

TEST_F(RegistryTest, TheStoreLivesUnderTheUsersConfigurationFolder)
{
    EXPECT_EQ(registryFolder(), m_config.path() + "/nimbrel/registry");
    // The backslashes of the key become folders, and the text value is stored with one trailing
    // NUL, so 5659 takes five bytes.
    ASSERT_TRUE(registryWrite(nimbrelRegistryKey, "Build", "5659"));
    EXPECT_EQ(readFile(m_config.path()
                  + "/nimbrel/registry/HKEY_LOCAL_MACHINE/Software/Varnhold Inc/Nimbrel/Build"),
        std::string("5659\0", 5));
}

TEST_F(RegistryTest, ValuesRoundTripInTextAndRawForm)
{
    struct Case
    {
        std::string_view key;
        std::string_view name;
        std::string value;
        RegistryFormat format;
        std::string stored;
    };
    // Text adds a NUL (hello becomes 6 bytes). Raw keeps its bytes unchanged, even an inner NUL.
    // An empty value name is stored in a file named @.
    const Case cases[] = {
        { "HKEY_CURRENT_USER\\Software\\Test", "Text", "hello", RegistryFormat::Text,
            std::string("hello\0", 6) },
        { "HKEY_CURRENT_USER\\Software\\Test", "Raw", std::string("\x01\x00\xff", 3), RegistryFormat::Raw,
            std::string("\x01\x00\xff", 3) },
        { "HKEY_CLASSES_ROOT\\.tesk", "", "Tesk File", RegistryFormat::Text, std::string("Tesk File\0", 10) },
        { "HKEY_LOCAL_MACHINE\\Software\\Varnhold Inc\\Nimbrel", "RootDir", "/home/ann/.local/share/nimbrel",
            RegistryFormat::Text, std::string("/home/ann/.local/share/nimbrel\0", 31) },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(registryWrite(c.key, c.name, c.value, c.format)) << c.name;
        EXPECT_EQ(registryRead(c.key, c.name), c.stored) << c.name;
    }
    // registryReadText returns the value without its trailing NUL.
    EXPECT_EQ(registryReadText("HKEY_CURRENT_USER\\Software\\Test", "Text"), "hello");
    EXPECT_EQ(registryReadText("HKEY_CLASSES_ROOT\\.tesk", ""), "Tesk File");
    EXPECT_TRUE(fileExists(m_config.path() + "/nimbrel/registry/HKEY_CLASSES_ROOT/.tesk/@"));

    ASSERT_TRUE(registryWrite("HKEY_CURRENT_USER\\Software\\Test", "Text", "changed"));
    EXPECT_EQ(registryReadText("HKEY_CURRENT_USER\\Software\\Test", "Text"), "changed");
}

TEST_F(RegistryTest, MissingOrEmptyValuesAndUnknownRootsFail)
{
    // A missing key, a missing name and an empty raw value all read as absent. Writes fail for an
    // unknown root such as HKEY_USERS, or for a key with no root at all.
    EXPECT_FALSE(registryRead("HKEY_CURRENT_USER\\Software\\None", "Value"));
    ASSERT_TRUE(registryWrite("HKEY_CURRENT_USER\\Software\\Test", "Empty", "", RegistryFormat::Raw));
    EXPECT_FALSE(registryRead("HKEY_CURRENT_USER\\Software\\Test", "Empty"));
    EXPECT_FALSE(registryRead("HKEY_CURRENT_USER\\Software\\Test", "Missing"));
    EXPECT_FALSE(registryWrite("HKEY_USERS\\Software\\Test", "Value", "x"));
    EXPECT_FALSE(registryWrite("Software\\Test", "Value", "x"));
}

TEST_F(RegistryTest, KeyPathsAndValueNamesNeverLeaveTheStore)
{
    // Dot parts, slashes inside a part, empty parts from doubled or trailing backslashes, absolute
    // paths and keys that don't begin with a root are each rejected by write, read and delete.
    const std::string_view badKeys[] = {
        "HKEY_CURRENT_USER\\..\\..\\escape",
        "HKEY_CURRENT_USER\\Software\\..",
        "HKEY_CURRENT_USER\\.",
        "HKEY_CURRENT_USER\\a/../../../escape",
        "HKEY_CURRENT_USER\\/tmp",
        "HKEY_CURRENT_USER\\\\double",
        "HKEY_CURRENT_USER\\trailing\\",
        "/etc",
        "..\\HKEY_CURRENT_USER",
    };
    for (std::string_view key : badKeys) {
        EXPECT_FALSE(registryWrite(key, "Value", "x")) << key;
        EXPECT_FALSE(registryRead(key, "Value")) << key;
        EXPECT_FALSE(registryDeleteTree(key)) << key;
    }
    // Names are rejected for the same reasons, and also for @, which holds the empty name, and for
    // an embedded NUL.
    const std::string_view badNames[] = { "..", ".", "../escape", "a/b", "@", std::string_view("a\0b", 3) };
    for (std::string_view name : badNames) {
        EXPECT_FALSE(registryWrite("HKEY_CURRENT_USER\\Software", name, "x")) << name;
        EXPECT_FALSE(registryRead("HKEY_CURRENT_USER\\Software", name)) << name;
    }
    // Nothing may appear outside the registry folder.
    EXPECT_FALSE(fileExists(m_config.path() + "/nimbrel/escape"));
    EXPECT_FALSE(fileExists(m_config.path() + "/escape"));
}

TEST_F(RegistryTest, DeleteTreeRemovesThreeLevelsOfSubkeysAndLeavesSiblings)
{
    const std::string base = "HKEY_CURRENT_USER\\Software\\Varnhold Inc";
    ASSERT_TRUE(registryWrite(base, "Top", "1"));
    ASSERT_TRUE(registryWrite(base + "\\One", "A", "2"));
    ASSERT_TRUE(registryWrite(base + "\\One\\Two", "B", "3"));
    ASSERT_TRUE(registryWrite(base + "\\One\\Two\\Three", "C", "4"));
    ASSERT_TRUE(registryWrite(base + "\\Other\\Two", "D", "5"));
    ASSERT_TRUE(registryWrite("HKEY_CURRENT_USER\\Software\\Sibling", "E", "6"));

    // Deleting the key removes its values and all of its subkeys, here three levels deep plus a
    // second branch, while the sibling key survives.
    EXPECT_TRUE(registryDeleteTree(base));
    EXPECT_FALSE(registryRead(base, "Top"));
    EXPECT_FALSE(registryRead(base + "\\One\\Two\\Three", "C"));
    EXPECT_FALSE(registryRead(base + "\\Other\\Two", "D"));
    // Holds whether or not a folder path can still be computed for the deleted key.
    EXPECT_FALSE(registryKeyFolder(base) && fileExists(*registryKeyFolder(base)));
    EXPECT_EQ(registryReadText("HKEY_CURRENT_USER\\Software\\Sibling", "E"), "6");

    // Delete fails both for a key that is already gone and for a bare root.
    EXPECT_FALSE(registryDeleteTree(base)) << "a key that does not exist";
    EXPECT_FALSE(registryDeleteTree("HKEY_CURRENT_USER")) << "a root is never deleted";
}
