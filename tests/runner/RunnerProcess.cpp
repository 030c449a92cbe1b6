/*
 * Starts the nimbrel-tesk executable from the build's binary folder as a child process and
 * collects what it printed and how it ended. runRunner builds the argument list and an environment
 * without proxy variables. It spawns the program with standard input on /dev/null and standard
 * output and error going to two files of a temporary folder. It then polls every 5 ms until the
 * child ends or the limit passes, killing it in the second case, and reads both files back into a
 * RunnerResult, whose lines() splits the output.
 */
#include "RunnerProcess.h"

#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

// Splits on '\n' only, so a '\r' before it stays in the line. A last line feed adds no empty line:
// "a\nb\n" gives {"a","b"}, "a\n\nb" gives {"a","","b"}, and empty output gives no lines.
std::vector<std::string> RunnerResult::lines() const
{
    std::vector<std::string> result;
    size_t position = 0;
    while (position < output.size()) {
        size_t end = output.find('\n', position);
        if (end == std::string::npos)
            end = output.size();
        result.push_back(output.substr(position, end - position));
        position = end + 1;
    }
    return result;
}

RunnerResult runRunner(std::vector<std::string> arguments, std::chrono::seconds limit)
{
    TemporaryFolder folder;
    const std::string outputPath = folder.file("stdout");
    const std::string errorPath = folder.file("stderr");
    const std::string program = std::string(NIMBREL_BIN_DIR) + "/nimbrel-tesk";
    // The program path becomes argv[0]; argv points into the buffers of arguments, so arguments
    // must not change again before the spawn.
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Requests go to the loopback servers of the tests, never through a proxy of the machine.
    std::vector<std::string> variables;
    // Drops each variable whose name holds "proxy" or "PROXY" anywhere, as http_proxy or NO_PROXY;
    // a mixed-case name such as Http_Proxy is kept.
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        std::string name = variable.substr(0, variable.find('='));
        if (name.find("proxy") == std::string::npos && name.find("PROXY") == std::string::npos)
            variables.push_back(variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptors 0, 1 and 2 are opened before the program starts; both output files
    // are created owner-only and truncated.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    RunnerResult result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    // posix_spawn answers an error number rather than setting errno; the action set is destroyed
    // either way.
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // A failed start leaves exitCode empty, as a timeout does, and output empty, with errors
    // naming the program.
    if (spawned != 0) {
        result.errors = "cannot start " + program;
        return result;
    }
    const auto deadline = start + limit;
    while (true) {
        int status = 0;
        pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            // A normal exit gives its status; death by a signal gives 128 plus the signal number,
            // so signal 9 gives 137.
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // The killed child is reaped so no zombie remains; exitCode stays empty, which marks the
        // timeout.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Counted from just before the spawn to after the wait, so the polling can add up to about 5
    // ms.
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.output = folder.read("stdout");
    result.errors = folder.read("stderr");
    return result;
}
