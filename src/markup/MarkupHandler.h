#pragma once

#include <span>
#include <string_view>

// The markup reader's client. Every text handed over lies in the reader's buffer, and the reader
// never changes a byte once it has handed it over: a handler copies what it keeps, or keeps the
// buffer. The bytes of onText may be changed in place, and so may the byte after them (the
// reader never reads it again; after a text that runs to the end it is the buffer's zero).
class MarkupHandler
{
public:
    virtual ~MarkupHandler() = default;
    virtual void onStartTag(std::string_view name) = 0;
    virtual void onEndTag(std::string_view name) = 0;
    virtual void onText(std::span<char> text) = 0;
};
