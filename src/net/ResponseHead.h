#pragma once

#include <optional>
#include <string_view>

// The value of the first header line called name (compared without case) in a raw response
// head, without the blanks around it; nothing when the head has no such line.
std::optional<std::string_view> responseHeader(std::string_view head, std::string_view name);

// The charset parameter of a Content-Type value ("text/xml; charset=ISO-8859-1" gives
// "ISO-8859-1", quotes taken off); empty when it names none.
std::string_view charsetParameter(std::string_view contentType);

// The charset a response head's Content-Type names; empty when it names none.
std::string_view contentCharset(std::string_view head);
