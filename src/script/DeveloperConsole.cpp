/*
 * Sends console text to a sink that can be set at any time, or otherwise to standard error as one
 * line. The mutex orders sink changes and writes across threads, and the sink runs under it.
 */
#include "script/DeveloperConsole.h"

#include <cstdio>
#include <string>

namespace {

void writeLine(std::string_view text)
{
    // The line is built whole so that one fwrite puts out the text and its line feed together.
    std::string line(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}

void DeveloperConsole::setSink(Sink sink)
{
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

void DeveloperConsole::write(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    if (m_sink) {
        m_sink(text);
        return;
    }
    writeLine(text);
}

void DeveloperConsole::write(DeveloperConsole* console, std::string_view text)
{
    if (console)
        console->write(text);
    else
        writeLine(text);
}
