#pragma once

#include <string>
#include <string_view>

// Whether reference starts with a scheme ("http:", "mailto:", "urn:"): an absolute reference.
bool hasScheme(std::string_view reference);

// reference resolved against base as RFC 3986 (section 5.2) resolves it: "/entry/3",
// "000001.html", "../x", "//host/x", "?q" and "#f" become absolute addresses. An absolute
// reference comes back as it stands, and so does every reference when base is not an absolute
// address with an authority ("scheme://..."); the empty reference stays empty (an item without a
// link must not get the feed's own address).
std::string resolveReference(std::string_view base, std::string_view reference);
