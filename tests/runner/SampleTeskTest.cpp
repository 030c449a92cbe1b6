// The sample Tesks of resources/samples/ against the sample server of tools/, as a new user
// runs them: every sample refreshes, reads what its page or feed holds, and the storm watch
// alerts on exactly the bulletins that name a storm or a gale.

#include "RunnerProcess.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The number after "key": in a one-line JSON object; -1 when missing.
int numberField(const std::string& line, const std::string& key)
{
    std::string::size_type at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size() + 3);
}

class SampleServer
{
public:
    explicit SampleServer(const TemporaryFolder& folder)
    {
        std::string program = std::string(NIMBREL_TEST_DATA) + "/../../tools/sample-server";
        std::string tesks = folder.file("tesks"), portFile = folder.file("port");
        std::vector<std::string> arguments { program, "--tesks", tesks, "--port-file", portFile, "--quiet" };
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 300 && m_pid > 0 && folder.read("port").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_port = std::atoi(folder.read("port").c_str());
    }
    ~SampleServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    int port() const { return m_port; }

private:
    pid_t m_pid { -1 };
    int m_port { 0 };
};

TEST(SampleTesks, EverySampleRefreshesFromTheSampleServerAndOnlyStormsAlert)
{
    TemporaryFolder folder;
    SampleServer server(folder);
    ASSERT_GT(server.port(), 0) << "the sample server did not start";
    std::string origin = "http://127.0.0.1:" + std::to_string(server.port()) + "/";

    struct Case
    {
        const char* file;
        int items;
        int alerting;
    };
    for (const Case& c : { Case { "harbour-news.tesk", 6, 0 }, Case { "river-levels.tesk", 4, 0 },
             Case { "market-board.tesk", 5, 0 }, Case { "storm-watch.tesk", 4, 2 } }) {
        SCOPED_TRACE(c.file);
        RunnerResult result = runRunner({ "run", folder.file("tesks/") + c.file });
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        std::vector<std::string> lines = result.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(numberField(lines.back(), "items"), c.items) << lines.back();
        EXPECT_EQ(numberField(lines.back(), "alerting"), c.alerting) << lines.back();
        // Every item links back into the sample site.
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_NE(lines[i].find("\"link\":\"" + origin), std::string::npos) << lines[i];
    }
}

}
