/*
 * Tests how a browser command line is split into arguments, how an address fills a command
 * template, and how a browser list built from a program-finder callback offers the system default,
 * detected browsers and one custom entry. Splitting and template filling are checked through
 * parameterised tables, and list tests inject a fake finder so no real program lookup happens.
 * Launch tests write a small shell script that records its arguments in a file, point the list at
 * it (or put it first on PATH as xdg-open), and wait until the file appears, showing the address
 * arrives as one literal argument.
 */
#include "net/BrowserList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sys/stat.h>
#include <thread>

#include "core/JobPool.h"
#include "net/BrowserCommand.h"
#include "support/Eventually.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace {

using Arguments = std::vector<std::string>;

// One table row: a command line and the arguments it must split into.
struct SplitCase
{
    const char* commandLine;
    Arguments arguments;
};

// Lets googletest name a failing row by its command line instead of printing raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << '"' << c.commandLine << '"';
}

class SplitCommandLineTable : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitCommandLineTable, SplitsAtBlanksOutsideQuotes)
{
    EXPECT_EQ(splitCommandLine(GetParam().commandLine), GetParam().arguments) << GetParam().commandLine;
}

// Double or single quotes group blanks and are removed; empty quotes give an empty argument, an
// apostrophe inside double quotes stays literal, and a blank-only line gives no arguments.
INSTANTIATE_TEST_SUITE_P(CommandLines, SplitCommandLineTable,
    testing::Values(SplitCase { "firefox --new-window %url", { "firefox", "--new-window", "%url" } },
        SplitCase { "  a \t b  ", { "a", "b" } },
        SplitCase { "\"/opt/My Browser/run\" -a %url", { "/opt/My Browser/run", "-a", "%url" } },
        SplitCase { "prog --title='two words' x", { "prog", "--title=two words", "x" } },
        SplitCase { "prog \"\" end", { "prog", "", "end" } },
        SplitCase { "prog \"it's\"", { "prog", "it's" } }, SplitCase { "", {} }, SplitCase { "   ", {} }));

// arguments is nullopt for a template that gives nothing to launch.
struct TemplateCase
{
    const char* commandTemplate;
    const char* address;
    std::optional<Arguments> arguments;
};

void PrintTo(const TemplateCase& c, std::ostream* os)
{
    *os << '"' << c.commandTemplate << "\" with " << (c.address ? c.address : "(none)");
}

class BrowserArgumentsTable : public testing::TestWithParam<TemplateCase>
{
};

TEST_P(BrowserArgumentsTable, ReplacesTheFirstPlaceholderInsideItsArgument)
{
    const TemplateCase& c = GetParam();
    EXPECT_EQ(browserArguments(c.commandTemplate, c.address), c.arguments) << c.commandTemplate;
}

// Only the first %url is replaced, even inside a larger argument; the address is not trimmed, and
// a template without a placeholder, an empty one or one whose program is empty gives nullopt.
INSTANTIATE_TEST_SUITE_P(Templates, BrowserArgumentsTable,
    testing::Values(
        TemplateCase { "prog -a %url -b", "http://x/", Arguments { "prog", "-a", "http://x/", "-b" } },
        // The address stays one argument whatever it holds.
        TemplateCase { "prog %url", "http://x/ -b; rm -rf ~ `id` $(id)",
            Arguments { "prog", "http://x/ -b; rm -rf ~ `id` $(id)" } },
        TemplateCase { "prog --url=%url", "http://x/", Arguments { "prog", "--url=http://x/" } },
        TemplateCase { "prog \"[%url]\"", "http://x/", Arguments { "prog", "[http://x/]" } },
        TemplateCase { "prog %url %url", "http://x/", Arguments { "prog", "http://x/", "%url" } },
        TemplateCase { "prog %url", "  http://x/", Arguments { "prog", "  http://x/" } },
        TemplateCase { "prog --new-window", "http://x/", std::nullopt },
        TemplateCase { "%url", "http://x/", Arguments { "http://x/" } },
        TemplateCase { "", "http://x/", std::nullopt },
        TemplateCase { "\"\" %url", "http://x/", std::nullopt }));

// The map is captured by value so the finder outlives the argument; names not in it give an empty
// string, which the list takes as not installed.
BrowserList::ProgramFinder fakeInstalled(std::map<std::string, std::string> programs)
{
    return [programs](std::string_view name) {
        auto found = programs.find(std::string(name));
        return found == programs.end() ? std::string() : found->second;
    };
}

TEST(BrowserList, ListsTheDefaultTheInstalledBrowsersAndTheCustomEntry)
{
    BrowserList list(fakeInstalled({ { "firefox-esr", "/usr/bin/firefox-esr" },
        { "google-chrome-stable", "/opt/Google Chrome/chrome" }, { "konqueror", "/usr/bin/konqueror" } }));

    // Five entries are the default, three detected browsers and the custom one, but the names
    // leave out the custom entry while it has no command, so four are listed.
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(list.browserNames(),
        Arguments({ "Operating System Default", "Firefox (new window)", "Google Chrome (new window)",
            "Konqueror (new window)" }));
    EXPECT_EQ(list.browserCommand(0), std::nullopt);
    EXPECT_EQ(list.browserCommand(1), "/usr/bin/firefox-esr --new-window %url");
    // A path with a blank is quoted in the command; konqueror gets no --new-window option despite
    // its listed name.
    EXPECT_EQ(list.browserCommand(2), "\"/opt/Google Chrome/chrome\" --new-window %url");
    EXPECT_EQ(list.browserCommand(3), "/usr/bin/konqueror %url");
    EXPECT_EQ(list.browserCommand(4), std::nullopt);
    EXPECT_EQ(list.selectedBrowser(), 0);

    list.selectBrowser(2);
    // The quoted path splits back into a single argument when launching.
    EXPECT_EQ(list.launchArguments("http://news.test/"),
        Arguments({ "/opt/Google Chrome/chrome", "--new-window", "http://news.test/" }));
}

TEST(BrowserList, SettingMatchingADetectedBrowserSelectsIt)
{
    BrowserList list(fakeInstalled({ { "chromium", "/usr/bin/chromium" } }));
    // A setting equal to a detected browser's command selects that entry, and no custom entry is
    // listed.
    list.loadSetting("/usr/bin/chromium --new-window %url");
    EXPECT_EQ(list.selectedBrowser(), 1);
    EXPECT_EQ(list.browserNames().size(), 2u);
    EXPECT_EQ(list.settingValue(), "/usr/bin/chromium --new-window %url");
}

TEST(BrowserList, OtherSettingBecomesTheCustomBrowser)
{
    BrowserList list(fakeInstalled({}));
    // With no detected browsers, an unmatched setting becomes the custom entry at index 1.
    list.loadSetting("mybrowser -x %url");
    EXPECT_EQ(list.selectedBrowser(), 1);
    EXPECT_EQ(list.browserNames(), Arguments({ "Operating System Default", "Custom Browser" }));
    EXPECT_EQ(list.settingValue(), "mybrowser -x %url");
    EXPECT_EQ(list.findBrowserCommand(std::string_view("mybrowser -x %url")), 1);
    EXPECT_EQ(list.findBrowserCommand(std::string_view("other")), -1);
    // No command maps to the default at 0; a command matching no entry gives -1.
    EXPECT_EQ(list.findBrowserCommand(std::nullopt), 0);
}

TEST(BrowserList, WithoutSettingTheSystemDefaultOpensTheTrimmedAddress)
{
    BrowserList list(fakeInstalled({}));
    list.loadSetting("");
    EXPECT_EQ(list.selectedBrowser(), 0);
    EXPECT_EQ(list.settingValue(), "");
    EXPECT_EQ(
        list.launchArguments("  http://news.test/a b "), Arguments({ "xdg-open", "http://news.test/a b" }));
    // An index past the last entry leaves the selection at 0.
    list.selectBrowser(7);
    EXPECT_EQ(list.selectedBrowser(), 0);
}

TEST(BrowserList, OpensOnlyWebFtpAndMailAddresses)
{
    BrowserList list(fakeInstalled({}));
    list.loadSetting("prog %url");
    // Schemes are matched regardless of case and after leading blanks; every other scheme, a
    // leading dash, a plain path and blank input open nothing.
    const std::pair<const char*, bool> cases[] = {
        { "http://a.test/", true },
        { "HTTPS://A.TEST/", true },
        { "  http://a.test/", true },
        { "ftp://files.test/", true },
        { "mailto:someone@a.test", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "-http://a.test/", false },
        { "/usr/bin/xterm", false },
        { "", false },
        { "   ", false },
    };
    for (auto [address, opens] : cases)
        EXPECT_EQ(list.launchArguments(address).has_value(), opens) << address;
    // A custom command gets the address exactly as passed in.
    EXPECT_EQ(list.launchArguments("  http://a.test/"), Arguments({ "prog", "  http://a.test/" }));
}

TEST(BrowserList, CustomEntryWithoutCommandOrPlaceholderOpensNothing)
{
    BrowserList list(fakeInstalled({}));
    // The custom entry with no command opens nothing, and neither does a command without %url.
    list.selectBrowser(1);
    EXPECT_FALSE(list.launchArguments("http://a.test/"));
    list.setBrowserCommand("prog --no-address", 1);
    EXPECT_FALSE(list.launchArguments("http://a.test/"));
}

// A program that writes its arguments, one per line, into a file, and then renames it into
// place so that a reader never sees half of it.
std::string writeRecorder(const TemporaryFolder& folder, std::string_view name)
{
    // The script writes to a .tmp file and renames it, so the output file only ever appears
    // complete; the path is single-quoted inside the script.
    const std::string output = folder.file(std::string(name) + ".out");
    folder.write(name,
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + output + ".tmp'\nmv '" + output
            + ".tmp' '" + output + "'\n");
    ::chmod(folder.file(name).c_str(), 0755);
    return output;
}

std::string waitForFile(const TemporaryFolder& folder, std::string_view name)
{
    // Polls until the file exists; the rename in the script means its content is then whole.
    eventually([&] { return folder.exists(name); });
    return folder.read(name);
}

TEST(BrowserList, OpeningStartsTheCustomCommandWithoutAShell)
{
    TemporaryFolder folder;
    writeRecorder(folder, "browser");
    BrowserList list(fakeInstalled({}));
    list.loadSetting("\"" + folder.file("browser") + "\" --first %url --second");

    // The semicolon and $HOME must reach the program as one literal argument, which they would not
    // if a shell read the command.
    list.openUrl("http://a.test/?q=1;touch $HOME/x", BrowserList::Launch::Now);

    EXPECT_EQ(waitForFile(folder, "browser.out"), "--first\nhttp://a.test/?q=1;touch $HOME/x\n--second\n");
}

TEST(BrowserList, DeferredOpeningRunsOnADownloadThread)
{
    TemporaryFolder folder;
    writeRecorder(folder, "browser");
    BrowserList list(fakeInstalled({}));
    list.loadSetting(folder.file("browser") + " %url");
    // A pool with no threads gets one download thread, on which the deferred launch runs.
    JobPool pool(0);
    pool.addThread(JobKind::Download);
    list.setLaunchPool(&pool);

    list.openUrl("ftp://files.test/a", BrowserList::Launch::Deferred);

    EXPECT_EQ(waitForFile(folder, "browser.out"), "ftp://files.test/a\n");
}

TEST(BrowserList, SystemDefaultStartsXdgOpen)
{
    TemporaryFolder folder;
    writeRecorder(folder, "xdg-open");
    const char* path = std::getenv("PATH");
    // The folder goes first on PATH so the recording script is found as xdg-open;
    // ScopedEnvironment sets PATH back afterwards.
    ScopedEnvironment environment("PATH", folder.path() + ":" + (path ? path : ""));

    BrowserList list(fakeInstalled({}));
    // The leading blank is trimmed before the default opener receives the address.
    list.openUrl(" mailto:someone@a.test", BrowserList::Launch::Now);

    EXPECT_EQ(waitForFile(folder, "xdg-open.out"), "mailto:someone@a.test\n");
}

}
