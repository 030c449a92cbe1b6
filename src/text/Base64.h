#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard Base64 (RFC 2045 alphabet) with "=" padding and no line breaks.
std::string base64Encode(std::string_view bytes);

// Decodes groups of four characters; a last group that runs short is completed with "=".
// Any character outside the alphabet and "=" (a line break, a space) gives none. "=" anywhere
// produces no data, and decoded zero bytes are dropped, so the result never holds one.
std::optional<std::string> base64Decode(std::string_view text);
