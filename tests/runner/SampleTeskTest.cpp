// The sample Tesks of resources/samples/ against the sample server of tools/, as a new user
// runs them: every sample refreshes, reads what its page or feed holds, and the storm watch
// alerts on exactly the bulletins that name a storm or a gale.

#include "RunnerProcess.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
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
    // The number is read right after quote, key, quote and colon, hence the offset key.size() + 3.
    // atoi stops at the first non-digit, so "items":6, gives 6. A missing key gives -1, but a
    // present key with no number gives 0.
    std::string::size_type at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size() + 3);
}

class SampleServer
{
public:
    // Runs the sample server with standard output discarded. It is told to put its Tesks under the
    // folder's tesks path and its port number in the port file.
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
        // Polls up to 300 times at 100 ms, so up to 30 seconds, for the port file; it stops early
        // if the spawn failed.
        for (int i = 0; i < 300 && m_pid > 0 && folder.read("port").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The port stays 0 when the server did not start or wrote nothing, which each test checks
        // first.
        m_port = std::atoi(folder.read("port").c_str());
    }
    // SIGTERM and then a blocking wait, so the server has ended before the folder, declared
    // earlier in each test, goes away.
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

// The whole answer of a GET for the path from the server on 127.0.0.1: head and body.
std::string fetchFrom(int port, const std::string& path)
{
    // Sends an HTTP/1.0 request, after which the server closes the connection, so reading to end
    // of file gets the whole answer. A failed connect or short write gives an empty answer, and
    // the socket is closed either way.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                answer.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return answer;
}

TEST(SampleTesks, EverySampleRefreshesFromTheSampleServerAndOnlyStormsAlert)
{
    TemporaryFolder folder;
    SampleServer server(folder);
    ASSERT_GT(server.port(), 0) << "the sample server did not start";
    // The trailing slash makes every link check require the whole origin followed by a path.
    std::string origin = "http://127.0.0.1:" + std::to_string(server.port()) + "/";

    struct Case
    {
        const char* file;
        int items;
        int alerting;
    };
    // Each sample with its expected item and alerting counts; only storm-watch alerts, on 2 of its
    // 4 items.
    for (const Case& c : { Case { "harbour-news.tesk", 6, 0 }, Case { "river-levels.tesk", 4, 0 },
             Case { "market-board.tesk", 5, 0 }, Case { "storm-watch.tesk", 4, 2 } }) {
        SCOPED_TRACE(c.file);
        // The Tesk is run from the tesks folder the server filled.
        RunnerResult result = runRunner({ "run", folder.file("tesks/") + c.file });
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        std::vector<std::string> lines = result.lines();
        ASSERT_FALSE(lines.empty());
        // The summary is the last line; every line before it is one item.
        EXPECT_EQ(numberField(lines.back(), "items"), c.items) << lines.back();
        EXPECT_EQ(numberField(lines.back(), "alerting"), c.alerting) << lines.back();
        // Every item links back into the sample site.
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_NE(lines[i].find("\"link\":\"" + origin), std::string::npos) << lines[i];
    }
}

// Each sample names its icon; the server hands the picture over byte for byte (its address
// filling stops at texts).
TEST(SampleTesks, EverySampleNamesAnIconTheSampleServerServesUnchanged)
{
    TemporaryFolder folder;
    SampleServer server(folder);
    ASSERT_GT(server.port(), 0) << "the sample server did not start";
    std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
    for (const char* name : { "harbour-news", "river-levels", "market-board", "storm-watch" }) {
        SCOPED_TRACE(name);
        std::string path = std::string("/icons/") + name + ".png";
        // The Tesk text must name its icon at this server's origin, so the server wrote its own
        // address into it.
        EXPECT_NE(folder.read(std::string("tesks/") + name + ".tesk").find("<icon>" + origin + path + "</icon>"),
            std::string::npos);
        // The reference picture is read straight from the sample site's sources, not through the
        // server.
        std::ifstream file(std::string(NIMBREL_TEST_DATA) + "/../../resources/samples/site" + path, std::ios::binary);
        std::string picture((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Rules out an empty or missing reference file, which would otherwise compare equal to an
        // empty body.
        ASSERT_GT(picture.size(), 8u);
        std::string answer = fetchFrom(server.port(), path);
        // rfind at position 0 checks that the answer starts with the status line.
        EXPECT_EQ(answer.rfind("HTTP/1.0 200", 0), 0u) << answer.substr(0, 40);
        EXPECT_NE(answer.find("Content-Type: image/png"), std::string::npos);
        // The body is everything after the first blank line, compared byte for byte with the
        // reference.
        std::string::size_type body = answer.find("\r\n\r\n");
        ASSERT_NE(body, std::string::npos);
        EXPECT_EQ(answer.substr(body + 4), picture);
    }
}

}
