#include "script/DeveloperConsole.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

std::mutex& sinkLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

DeveloperConsole::Sink& sink()
{
    static auto* sink = new DeveloperConsole::Sink;
    return *sink;
}

}

void DeveloperConsole::setSink(Sink newSink)
{
    std::lock_guard lock(sinkLock());
    sink() = std::move(newSink);
}

void DeveloperConsole::write(std::string_view text)
{
    std::lock_guard lock(sinkLock());
    if (sink()) {
        sink()(text);
        return;
    }
    std::string line(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}
