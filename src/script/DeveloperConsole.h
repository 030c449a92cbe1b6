#pragma once

#include <functional>
#include <string_view>

// Where the scripts' trace and alert write in developer mode: the trace pane of the
// preferences window once it sets a sink, standard error until then. Any thread.
class DeveloperConsole
{
public:
    using Sink = std::function<void(std::string_view)>;

    static void setSink(Sink);
    static void write(std::string_view text);
};
