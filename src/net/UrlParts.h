#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A URL split the way the HTTP client needs it. Absent parts are empty optionals; the
// scheme is lower-cased and defaults to "http" when the text has no "://".
struct UrlParts
{
    std::optional<std::string> scheme;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> host;
    int32_t port { 0 }; // 0 = the scheme's default
    std::optional<std::string> path; // starts with "/"
    std::optional<std::string> query; // starts with "?"
    std::optional<std::string> fragment; // without its "#"
};

// Fills parts from text; false when the text is not a usable URL (a user name without a
// password separator, or a fragment after the query).
bool parseUrl(std::string_view text, UrlParts& parts);

// The canonical text of parts; also the download-cache key of a fetch.
std::string urlToText(const UrlParts& parts);

// The address as written, with the password of its user information shown as "***": for
// messages, which never show a password.
std::string hidePassword(std::string_view address);
