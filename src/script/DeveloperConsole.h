#pragma once

#include <functional>
#include <mutex>
#include <string_view>

// Where the scripts' trace and alert write in developer mode: the trace pane of the
// preferences window once it sets a sink, standard error until then. One per run, handed to
// the scripts through ScriptServices. Any thread.
class DeveloperConsole
{
public:
    using Sink = std::function<void(std::string_view)>;

    DeveloperConsole() = default;
    DeveloperConsole(const DeveloperConsole&) = delete;
    DeveloperConsole& operator=(const DeveloperConsole&) = delete;

    void setSink(Sink);
    // To the sink, or a line on standard error without one.
    void write(std::string_view text);
    // To the console, or a line on standard error without one (null).
    static void write(DeveloperConsole* console, std::string_view text);

private:
    std::mutex m_mutex;
    Sink m_sink;
};
