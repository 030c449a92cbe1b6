// Real nimbrel processes, each in its own temporary configuration, data and runtime folders,
// on Qt's offscreen platform so that no display is needed.

#include "core/Files.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The test process's own environment, which is copied into each child's environment below.
extern char** environ;

using namespace std::chrono_literals;

namespace {

// Runs the built program as a child process with a chosen environment and arguments, with its
// standard error written to a log file that the tests read while it runs. A child still running
// when the object is destroyed is killed and reaped.
class NimbrelProcess
{
public:
    NimbrelProcess(const std::map<std::string, std::string>& environment, std::vector<std::string> arguments,
        const std::string& stderrPath)
        : m_stderrPath(stderrPath)
    {
        // Inherited variables are kept, except the ones the test overrides and the two display
        // variables, so the child can't reach a display.
        std::vector<std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            std::string variable = *entry;
            std::string name = variable.substr(0, variable.find('='));
            if (!environment.count(name) && name != "DISPLAY" && name != "WAYLAND_DISPLAY")
                variables.push_back(variable);
        }
        for (const auto& [name, value] : environment)
            variables.push_back(name + "=" + value);
        // envp and argv point into variables and arguments, which only need to last until
        // posix_spawn returns.
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        std::string program = std::string(NIMBREL_BIN_DIR) + "/nimbrel";
        arguments.insert(arguments.begin(), program);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's file descriptor 2 is opened on the log file, truncated and owner-only, so
        // each run starts with an empty log.
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // On failure m_pid becomes -1, which started() reports and the destructor skips.
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~NimbrelProcess()
    {
        // Kills and reaps only when no exit has been recorded, so a child that waitForExit has
        // already collected isn't signalled again.
        if (m_pid > 0 && !m_exitCode) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    bool started() const { return m_pid > 0; }

    // The exit code, or none when the process did not end within the limit (or was killed).
    std::optional<int> waitForExit(std::chrono::seconds limit = 60s)
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        // Polls every 10 ms without blocking until the child is reaped or the limit passes. Once
        // an exit is recorded, later calls return it at once.
        while (!m_exitCode && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
            if (ended == m_pid) {
                // A normal exit gives its status; a signal gives 128 plus its number, for example
                // 137 for SIGKILL (9).
                m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        return m_exitCode;
    }

    void signal(int number) { ::kill(m_pid, number); }
    std::string errorOutput() const { return readFile(m_stderrPath); }

    // Waits until the error output holds the text.
    bool waitForOutput(std::string_view text, std::chrono::seconds limit = 60s)
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        // Rereads the whole log on every pass, 10 ms apart, until the text shows up or the limit
        // passes.
        while (std::chrono::steady_clock::now() < deadline) {
            if (errorOutput().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

private:
    std::string m_stderrPath;
    pid_t m_pid { -1 };
    std::optional<int> m_exitCode;
};

// Polls for the path every 10 ms until it exists or the limit passes.
bool waitForFile(const std::string& path, std::chrono::seconds limit = 60s)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fileExists(path))
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

class NimbrelProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::chmod(m_runtime.path().c_str(), 0700);
        // Points the child's configuration, data and runtime folders at this test's temporary
        // folders, so no run sees another's state.
        m_environment = {
            { "XDG_CONFIG_HOME", m_config.path() },
            { "XDG_DATA_HOME", m_data.path() },
            { "XDG_RUNTIME_DIR", m_runtime.path() },
            { "QT_QPA_PLATFORM", "offscreen" },
        };
    }

    // Writes the files registryWrite would write, with one folder per key part under the
    // configuration folder and each text value ending in a NUL byte, as RegistryTest shows for
    // Build.
    void install(std::string_view build)
    {
        std::string key
            = m_config.path() + "/nimbrel/registry/HKEY_LOCAL_MACHINE/Software/Varnhold Inc/Nimbrel";
        ASSERT_TRUE(createFolders(key));
        ASSERT_TRUE(createFolders(m_root + "/mytesks"));
        writeFile(key + "/RootDir", m_root + std::string(1, '\0'));
        writeFile(key + "/Build", std::string(build) + std::string(1, '\0'));
    }

    // Returns the first .socket entry in the runtime folder, or an empty string while there is
    // none. The tests take its presence to mean that an instance serves second starts.
    std::string socketPath() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_runtime.path())) {
            if (entry.path().extension() == ".socket")
                return entry.path().string();
        }
        return {};
    }

    // Starts the first instance and waits until it serves second starts.
    std::unique_ptr<NimbrelProcess> startFirst(std::vector<std::string> arguments = {})
    {
        auto first
            = std::make_unique<NimbrelProcess>(m_environment, std::move(arguments), m_logs.file("first.log"));
        EXPECT_TRUE(first->started());
        auto deadline = std::chrono::steady_clock::now() + 60s;
        while (socketPath().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        EXPECT_FALSE(socketPath().empty()) << first->errorOutput();
        return first;
    }

    TemporaryFolder m_config, m_data, m_runtime, m_logs, m_files;
    // Initialised after m_data because it is declared later.
    std::string m_root = m_data.path() + "/nimbrel";
    std::map<std::string, std::string> m_environment;
};

}

TEST_F(NimbrelProcessTest, ASecondStartExitsWithOneAndTheFirstReceivesTheShowRequest)
{
    install("5659");
    auto first = startFirst();
    NimbrelProcess second(m_environment, {}, m_logs.file("second.log"));
    // A second start hands its request to the running instance and exits with 1, and the first
    // logs that it received the request.
    EXPECT_EQ(second.waitForExit(), 1);
    EXPECT_TRUE(first->waitForOutput("show request received")) << first->errorOutput();
    EXPECT_FALSE(first->waitForExit(0s)) << "the first instance keeps running";

    // SIGTERM ends the first instance with exit code 0, and its socket file goes away.
    first->signal(SIGTERM);
    EXPECT_EQ(first->waitForExit(), 0) << first->errorOutput();
    EXPECT_TRUE(socketPath().empty()) << "the socket goes with the instance";
}

TEST_F(NimbrelProcessTest, TheUninstallRequestReachesTheRunningInstance)
{
    install("5659");
    auto first = startFirst();
    NimbrelProcess second(m_environment, { "/UNINSTALL" }, m_logs.file("second.log"));
    EXPECT_EQ(second.waitForExit(), 1);
    EXPECT_TRUE(first->waitForOutput("uninstall request received")) << first->errorOutput();
    // The uninstall request must not also be logged as a show request.
    EXPECT_EQ(first->errorOutput().find("show request"), std::string::npos);
    first->signal(SIGINT);
    EXPECT_EQ(first->waitForExit(), 0);
}

TEST_F(NimbrelProcessTest, ASecondStartWithATeskFileCopiesItIntoTheTeskFolder)
{
    install("5659");
    auto first = startFirst();
    writeFile(m_files.file("news.tesk"), "<tesk/>");
    NimbrelProcess second(m_environment, { "/LOAD", m_files.file("news.tesk") }, m_logs.file("second.log"));
    EXPECT_EQ(second.waitForExit(), 1);
    // The file must already be copied when the second start has exited, since it is read straight
    // afterwards.
    EXPECT_EQ(readFile(m_root + "/mytesks/news.tesk"), "<tesk/>");
    first->signal(SIGTERM);
    EXPECT_EQ(first->waitForExit(), 0);
}

TEST_F(NimbrelProcessTest, AFirstStartImportsItsTeskFileAndAStartAfterTheQuitIsFirstAgain)
{
    install("5659");
    writeFile(m_files.file("weather.tesk"), "<tesk/>");
    // A tesk path passed as a plain argument, without /LOAD, is imported on a first start too.
    auto first = startFirst({ m_files.file("weather.tesk") });
    EXPECT_TRUE(waitForFile(m_root + "/mytesks/weather.tesk"));
    first->signal(SIGTERM);
    EXPECT_EQ(first->waitForExit(), 0);

    // Once the quit has removed the socket, a new start becomes the first instance again.
    auto again = startFirst();
    EXPECT_FALSE(again->waitForExit(0s));
    again->signal(SIGTERM);
    EXPECT_EQ(again->waitForExit(), 0);
}

TEST_F(NimbrelProcessTest, WithoutAnInstalledBuildTheStartSaysSoAndEnds)
{
    NimbrelProcess start(m_environment, {}, m_logs.file("start.log"));
    // Without an installed build, the program ends with 0 and prints the not-installed text on
    // standard error.
    EXPECT_EQ(start.waitForExit(), 0);
    EXPECT_NE(start.errorOutput().find("Nimbrel is not installed yet"), std::string::npos)
        << start.errorOutput();
}

TEST_F(NimbrelProcessTest, ANewerInstalledBuildIsReportedAndTheStartEnds)
{
    install("5660");
    NimbrelProcess start(m_environment, {}, m_logs.file("start.log"));
    EXPECT_EQ(start.waitForExit(), 0);
    EXPECT_NE(start.errorOutput().find("You already have a more recent version of this software installed."),
        std::string::npos)
        << start.errorOutput();
}
