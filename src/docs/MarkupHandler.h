#pragma once

#include <span>
#include <string_view>

// The markup reader's client. Every text handed over lies in the reader's buffer and is valid
// during the call only: a handler copies what it keeps. The bytes of onText may be changed in
// place (the buffer is the reader's scratch space).
class MarkupHandler
{
public:
    virtual ~MarkupHandler() = default;
    virtual void onStartTag(std::string_view name) = 0;
    virtual void onEndTag(std::string_view name) = 0;
    virtual void onText(std::span<char> text) = 0;
};
