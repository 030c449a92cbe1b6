#include "core/UserMessage.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

std::mutex s_mutex;
MessageBoxHandler s_handler;

}

void setMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard guard(s_mutex);
    s_handler = std::move(handler);
}

void notice(std::string_view text)
{
    std::string line = "Nimbrel: ";
    line += text;
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void showMessage(std::string_view caption, std::string_view text)
{
    std::string line;
    if (caption != "Nimbrel") {
        line += caption;
        line += ": ";
    }
    line += text;
    notice(line);
    MessageBoxHandler handler;
    {
        std::lock_guard guard(s_mutex);
        handler = s_handler;
    }
    if (!handler)
        return;
    handler(caption, text);
}
