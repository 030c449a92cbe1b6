/*
 * Turns a browser command template into an argument vector and starts it detached.
 * splitCommandLine tokenises the template, and browserArguments puts the address into the argument
 * holding %url. findProgram resolves the program much like a PATH lookup. startDetachedProcess
 * double-forks, so the caller waits only for a short-lived intermediate child.
 */
#include "net/BrowserCommand.h"

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "text/TextHelpers.h"

// There are no escapes. A quote runs to the same quote again, may sit mid-argument and counts as
// content even when empty. So ab"c d"e gives the one argument abc de, "" gives an empty argument,
// and an unclosed quote takes the rest of the line.
std::vector<std::string> splitCommandLine(std::string_view commandLine)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    char quote = 0;
    for (char c : commandLine) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                current += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inArgument = true;
        } else if (isBlankByte(c)) {
            if (inArgument)
                arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

std::optional<std::vector<std::string>> browserArguments(
    std::string_view commandTemplate, std::string_view address)
{
    static constexpr std::string_view placeholder = "%url";
    std::vector<std::string> arguments = splitCommandLine(commandTemplate);
    if (arguments.empty() || arguments[0].empty())
        return std::nullopt;
    for (std::string& argument : arguments) {
        size_t position = argument.find(placeholder);
        if (position != std::string::npos) {
            // Only the first occurrence, in the first argument holding it, is replaced; an address
            // with blanks therefore stays a single argument.
            argument.replace(position, placeholder.size(), address);
            return arguments;
        }
    }
    return std::nullopt;
}

std::string findProgram(std::string_view name)
{
    auto isProgram = [](const std::string& path) {
        struct stat status
        {
        };
        return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)
            && ::access(path.c_str(), X_OK) == 0;
    };
    if (name.empty())
        return {};
    if (name.find('/') != std::string_view::npos)
        return isProgram(std::string(name)) ? std::string(name) : std::string();
    const char* searchPath = std::getenv("PATH");
    // With PATH unset or empty, a fixed list of folders is searched; empty components of PATH are
    // skipped rather than meaning the current folder.
    std::string_view folders = searchPath && *searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        size_t end = folders.find(':');
        std::string_view folder = folders.substr(0, end);
        folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
        if (folder.empty())
            continue;
        std::string candidate = std::string(folder) + "/" + std::string(name);
        if (isProgram(candidate))
            return candidate;
    }
    return {};
}

bool startDetachedProcess(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return false;
    const std::string program = findProgram(arguments[0]);
    if (program.empty())
        return false;
    // Everything the children use is prepared before forking: between fork and exec only
    // async-signal-safe calls are allowed in a threaded process.
    std::vector<char*> argv;
    // These pointers borrow the strings of arguments, which outlive both forks.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The intermediate child ends at once, so the program is adopted by init and never
    // becomes a zombie of ours.
    pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            ::close_range(3, ~0U, 0);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    // Only the intermediate child is awaited, retrying on EINTR. It exits 0 once the grandchild is
    // forked, so true does not tell whether execv succeeded there.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
