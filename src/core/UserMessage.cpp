/*
 * Writes each message as one prefixed line on standard error, then passes it to the box if one was
 * given.
 */
#include "core/UserMessage.h"

#include <cstdio>
#include <string>

void notice(std::string_view text)
{
    std::string line = "Nimbrel: ";
    line += text;
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void UserMessages::show(std::string_view caption, std::string_view text) const
{
    std::string line;
    // A caption equal to the prefix is left out, so it is not printed twice.
    if (caption != "Nimbrel") {
        line += caption;
        line += ": ";
    }
    line += text;
    notice(line);
    if (m_box)
        m_box(caption, text);
}
