/*
 * Runs the real nimbrel program as a child process in a home of its own. The constructor lays out
 * temporary folders and registry values stored as files. start builds a filtered environment and
 * spawns the program with standard error going to a log. terminate stops it, and the destructor
 * calls terminate so a test that fails midway leaves no process behind.
 */
#include "presentation/NimbrelProcess.h"

#include "core/Files.h"
#include "support/TestFiles.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

// m_root is built from m_data in the initialiser list. This works only because m_data is declared
// before m_root.
NimbrelProcess::NimbrelProcess(std::string display)
    : m_display(std::move(display))
    , m_root(m_data.path() + "/nimbrel")
{
    ::chmod(m_runtime.path().c_str(), 0700);
    // The registry key is a folder tree under the configuration folder. Each value is a file whose
    // contents end with a NUL byte.
    std::string key = m_config.path() + "/nimbrel/registry/HKEY_LOCAL_MACHINE/Software/Varnhold Inc/Nimbrel";
    createFolders(key);
    createFolders(m_root + "/mytesks");
    writeFile(key + "/RootDir", m_root + std::string(1, '\0'));
    writeFile(key + "/Build", std::string("5659") + std::string(1, '\0'));
}

NimbrelProcess::~NimbrelProcess()
{
    terminate();
}

void NimbrelProcess::addTesk(const std::string& name, const std::string& body) const
{
    writeFile(teskPath(name), "<tesk><identity><title>" + name + "</title></identity>" + body + "</tesk>");
}

void NimbrelProcess::writePreferences(const std::string& inside) const
{
    writeFile(m_root + "/preferences.xml", "<nimbrel>\r\n" + inside + "</nimbrel>\r\n");
}

std::string NimbrelProcess::preferences() const
{
    return readFile(m_root + "/preferences.xml");
}

bool NimbrelProcess::start()
{
    // A second start while one process is known is refused and spawns nothing.
    if (m_pid > 0)
        return false;
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string v = *entry;
        // Variables that would reach the caller's display, XDG folders or session bus are dropped,
        // and their replacements are appended below.
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0
            || v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("QT_SCALE_FACTOR=", 0) == 0
            || v.rfind("XDG_", 0) == 0 || v.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0)
            continue;
        variables.push_back(v);
    }
    variables.push_back("DISPLAY=" + m_display);
    variables.push_back("XDG_CONFIG_HOME=" + m_config.path());
    variables.push_back("XDG_DATA_HOME=" + m_data.path());
    variables.push_back("XDG_RUNTIME_DIR=" + m_runtime.path());
    // emplace does not overwrite an existing key, so a bus address set through setEnvironment wins
    // over the unreachable default.
    std::map<std::string, std::string> environment = m_environment;
    environment.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_runtime.path() + "/no-bus");
    for (const auto& [name, value] : environment)
        variables.push_back(name + "=" + value);
    // envp points into the strings of variables, which must stay alive until posix_spawn has
    // returned.
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = std::string(NIMBREL_BIN_DIR) + "/nimbrel";
    char* argv[] = { program.data(), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string logPath = m_logs.file("nimbrel.log");
    // Descriptor 2 of the child opens the log for appending, so the output of repeated starts
    // accumulates in one file.
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    int failed = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn answers an error number on failure; the pid is reset so isRunning stays false.
    if (failed)
        m_pid = -1;
    return !failed;
}

bool NimbrelProcess::terminate()
{
    if (m_pid <= 0)
        return false;
    ::kill(m_pid, SIGTERM);
    // waitpid is polled every 50 ms for up to 30 seconds. If the process has not ended by then,
    // SIGKILL and a blocking wait still reap it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        ended = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
    // true only when the process ended after SIGTERM alone.
    return ended;
}

std::string NimbrelProcess::log() const
{
    return readFile(m_logs.file("nimbrel.log"));
}
