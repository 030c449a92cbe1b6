#include "net/UrlParts.h"

#include <climits>

#include "text/TextHelpers.h"

namespace {

constexpr size_t npos = std::string_view::npos;

// Letters are taken generously (see isLetter), so that host names in any 8-bit encoding
// start a host.
bool startsHost(unsigned char c)
{
    return isDigit(c) || isLetter(c);
}

// Leading digits as atoi reads them: blanks, an optional sign, then digits; nothing gives 0.
int32_t leadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1;
    }
    if (negative)
        return int32_t(-value);
    return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

// The scheme ("http" when the text names none) and the user information; h becomes where the
// host starts. False for user information without a ":".
bool readSchemeAndUser(std::string_view s, UrlParts& parts, size_t& h)
{
    h = 0;
    const size_t schemeEnd = s.find("://");
    if (schemeEnd == npos) {
        parts.scheme = std::string("http");
        return true;
    }
    parts.scheme = lowerCased(s.substr(0, schemeEnd));
    h = schemeEnd + 3;
    // The user information is looked for in the whole text, as the original reader did.
    const size_t a = s.find('@');
    if (a == npos)
        return true;
    if (a == h) {
        parts.user = std::string();
        parts.password = std::string();
    } else {
        const size_t k = s.find(':', h);
        if (k == npos || k >= a)
            return false;
        parts.user = std::string(s.substr(h, k - h));
        parts.password = std::string(s.substr(k + 1, a - k - 1));
    }
    h = a + 1;
    return true;
}

// Where the host that starts at h ends, and the path, query and fragment after it. False for a
// fragment and query out of order; portAllowed goes down for a host that a fragment, then a
// query, follow without a path.
bool readAfterHost(std::string_view s, size_t h, UrlParts& parts, size_t& hostEnd, bool& portAllowed)
{
    const size_t n = s.size();
    const size_t hash = s.find('#', h);
    const size_t question = s.find('?', h);
    const size_t slash = s.find('/', h);
    hostEnd = n;
    portAllowed = true;
    if (hash != npos && question == npos) {
        if (slash != npos && slash < hash) {
            hostEnd = slash;
            parts.path = std::string(s.substr(slash, hash - slash));
        } else {
            hostEnd = hash;
        }
        parts.fragment = std::string(s.substr(hash + 1));
    } else if (hash != npos) {
        if (hash >= question)
            return false;
        if (slash != npos) {
            if (slash >= hash)
                return false;
            hostEnd = slash;
            parts.path = std::string(s.substr(slash, hash - slash));
        } else {
            hostEnd = hash;
            portAllowed = false;
        }
        parts.fragment = std::string(s.substr(hash + 1, question - hash - 1));
        parts.query = std::string(s.substr(question));
    } else if (question == npos) {
        if (slash != npos) {
            hostEnd = slash;
            parts.path = std::string(s.substr(slash));
        }
    } else {
        if (slash != npos && slash < question) {
            hostEnd = slash;
            parts.path = std::string(s.substr(slash, question - slash));
        } else {
            hostEnd = question;
        }
        parts.query = std::string(s.substr(question));
    }
    return true;
}

}

bool parseUrl(std::string_view s, UrlParts& parts)
{
    parts = UrlParts {};
    const size_t n = s.size();
    if (n == 0)
        return true;
    size_t h = 0;
    if (!readSchemeAndUser(s, parts, h))
        return false;
    if (h >= n || !startsHost(static_cast<unsigned char>(s[h])))
        return true;

    size_t hostEnd = n;
    bool portAllowed = true;
    if (!readAfterHost(s, h, parts, hostEnd, portAllowed))
        return false;
    const size_t colon = s.find(':', h);
    if (portAllowed && colon != npos && colon < hostEnd) {
        parts.host = std::string(s.substr(h, colon - h));
        parts.port = leadingNumber(s.substr(colon + 1, hostEnd - colon - 1));
    } else {
        parts.host = std::string(s.substr(h, hostEnd - h));
    }
    return true;
}

std::string urlToText(const UrlParts& parts)
{
    std::string text = parts.scheme.value_or(std::string());
    text += "://";
    if (parts.user) {
        text += *parts.user;
        text += ':';
        if (parts.password)
            text += *parts.password;
        text += '@';
    }
    text += parts.host.value_or(std::string());
    if (parts.port != 0) {
        text += ':';
        text += std::to_string(parts.port);
    }
    text += parts.path.value_or(std::string());
    if (parts.fragment) {
        text += '#';
        text += *parts.fragment;
    }
    text += parts.query.value_or(std::string());
    return text;
}

std::string hidePassword(std::string_view address)
{
    size_t start = address.find("://");
    start = start == npos ? 0 : start + 3;
    size_t end = address.find_first_of("/?#", start);
    std::string_view authority = address.substr(start, end == npos ? npos : end - start);
    size_t at = authority.rfind('@');
    size_t colon = authority.find(':');
    if (at == npos || colon == npos || colon > at)
        return std::string(address);
    std::string hidden(address.substr(0, start + colon + 1));
    hidden += "***";
    hidden += address.substr(start + at);
    return hidden;
}
