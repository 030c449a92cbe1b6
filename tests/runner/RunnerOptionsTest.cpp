/*
 * Checks parseRunnerOptions only through what it returns. ParsedOptions holds options on success,
 * and on failure an empty options with a non-empty error. The cases cover both commands, the
 * "--name value" and "--name=value" forms, the defaults, --help taking precedence, rejected
 * usages, and that runnerUsageText names every command and option.
 */
#include "runner/RunnerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the vector by value so that brace lists can be passed directly.
ParsedOptions parse(std::vector<std::string> arguments)
{
    return parseRunnerOptions(arguments);
}

TEST(RunnerOptions, RunTakesTheFileAndItsOptionsInEitherForm)
{
    // --state uses the "=" form and the other options the separate form. --timeout accepts a
    // fraction.
    ParsedOptions parsed = parse({ "run", "news.tesk", "--refreshes", "3", "--state=s.xml", "--timeout",
        "2.5", "--proxy", "http://p:8080" });
    ASSERT_TRUE(parsed.options) << parsed.error;
    const RunnerOptions& options = *parsed.options;
    EXPECT_EQ(options.command, RunnerOptions::Command::Run);
    EXPECT_EQ(options.path, "news.tesk");
    EXPECT_EQ(options.refreshes, 3);
    EXPECT_EQ(options.stateFile, "s.xml");
    EXPECT_EQ(options.timeoutSeconds, 2.5);
    EXPECT_EQ(options.proxy, "http://p:8080");
}

TEST(RunnerOptions, RunDefaultsToOneRefreshWithoutStateTimeoutOrProxy)
{
    ParsedOptions parsed = parse({ "run", "a.tesk" });
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->refreshes, 1);
    // stateFile, timeoutSeconds and proxy stay unset unless given.
    EXPECT_FALSE(parsed.options->stateFile);
    EXPECT_FALSE(parsed.options->timeoutSeconds);
    EXPECT_FALSE(parsed.options->proxy);
}

TEST(RunnerOptions, RunAllTakesTheFolderThreadsAndRoot)
{
    // Options may come before the folder. Without --threads there are 4 threads, and --timeout is
    // also accepted by run-all.
    ParsedOptions parsed = parse({ "run-all", "--threads", "2", "tesks", "--root", "/tmp/r" });
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->command, RunnerOptions::Command::RunAll);
    EXPECT_EQ(parsed.options->path, "tesks");
    EXPECT_EQ(parsed.options->threads, 2);
    EXPECT_EQ(parsed.options->rootFolder, "/tmp/r");
    EXPECT_EQ(parse({ "run-all", "tesks" }).options->threads, 4);
    EXPECT_EQ(parse({ "run-all", "tesks", "--timeout", "3" }).options->timeoutSeconds, 3.0);
}

TEST(RunnerOptions, HelpWinsAnywhere)
{
    // --help and -h yield Help even where the rest is incomplete, as in run-all with no folder.
    for (std::vector<std::string> arguments : std::vector<std::vector<std::string>> {
             { "--help" }, { "-h" }, { "run", "a.tesk", "--help" }, { "run-all", "--help" } }) {
        ParsedOptions parsed = parse(arguments);
        ASSERT_TRUE(parsed.options) << arguments[0];
        EXPECT_EQ(parsed.options->command, RunnerOptions::Command::Help);
    }
}

TEST(RunnerOptions, BadUsageIsAnErrorWithAReason)
{
    // The cases include a missing value, a count that is negative, non-numeric or too large
    // (1001), a zero or suffixed timeout, an empty state path, --threads with run, thread counts
    // outside 1 to 10, --state with run-all, and an unknown option.
    const std::vector<std::vector<std::string>> cases {
        {},
        { "walk", "a.tesk" },
        { "run" },
        { "run-all" },
        { "run", "a.tesk", "b.tesk" },
        { "run", "a.tesk", "--refreshes" },
        { "run", "a.tesk", "--refreshes", "-1" },
        { "run", "a.tesk", "--refreshes", "two" },
        { "run", "a.tesk", "--refreshes", "1001" },
        { "run", "a.tesk", "--timeout", "0" },
        { "run", "a.tesk", "--timeout", "1s" },
        { "run", "a.tesk", "--state", "" },
        { "run", "a.tesk", "--threads", "2" },
        { "run-all", "f", "--threads", "0" },
        { "run-all", "f", "--threads", "11" },
        { "run-all", "f", "--state", "x" },
        { "run", "a.tesk", "--verbose" },
    };
    for (const auto& arguments : cases) {
        ParsedOptions parsed = parse(arguments);
        std::string shown;
        // Joins the arguments only to label a failing case.
        for (const std::string& argument : arguments)
            shown += argument + " ";
        EXPECT_FALSE(parsed.options) << shown;
        EXPECT_FALSE(parsed.error.empty()) << shown;
    }
}

TEST(RunnerOptions, UsageNamesBothCommandsAndEveryOption)
{
    std::string usage = runnerUsageText;
    for (const char* word : { "run FILE.tesk", "run-all FOLDER", "--refreshes", "--state", "--timeout",
             "--proxy", "--threads", "--root", "Exit code" })
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

}
