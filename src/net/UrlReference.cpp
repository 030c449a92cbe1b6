#include "net/UrlReference.h"

#include <optional>

namespace {

constexpr size_t npos = std::string_view::npos;

bool isSchemeStart(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

bool isSchemeByte(char byte)
{
    return isSchemeStart(byte) || (byte >= '0' && byte <= '9') || byte == '+' || byte == '-' || byte == '.';
}

// A reference split into the five parts of RFC 3986, appendix B.
struct Parts
{
    std::optional<std::string_view> scheme;
    std::optional<std::string_view> authority;
    std::string_view path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};

Parts split(std::string_view text)
{
    Parts parts;
    // The fragment is cut first and the query second, so a '?' inside a fragment stays in the
    // fragment.
    if (const size_t hash = text.find('#'); hash != npos) {
        parts.fragment = text.substr(hash + 1);
        text = text.substr(0, hash);
    }
    if (const size_t question = text.find('?'); question != npos) {
        parts.query = text.substr(question + 1);
        text = text.substr(0, question);
    }
    if (hasScheme(text)) {
        const size_t colon = text.find(':');
        parts.scheme = text.substr(0, colon);
        text = text.substr(colon + 1);
    }
    // The authority runs to the next '/', and the path is empty when no '/' follows.
    if (text.starts_with("//")) {
        const size_t slash = text.find('/', 2);
        parts.authority = text.substr(2, slash == npos ? npos : slash - 2);
        text = slash == npos ? std::string_view() : text.substr(slash);
    }
    parts.path = text;
    return parts;
}

// RFC 3986, section 5.2.4: "." and ".." segments taken out of a path.
std::string removeDotSegments(std::string_view input)
{
    std::string output;
    while (!input.empty()) {
        // Example: "/a/b/../c" gives "/a", then "/a/b", then "/../" removes "/b" leaving "/a", and
        // "/c" makes "/a/c".
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            // Exactly "/.." leaves "/" to continue from; "/../x" continues from "/x".
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const size_t last = output.rfind('/');
            output.erase(last == std::string::npos ? 0 : last);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            const size_t next = input.find('/', input.front() == '/' ? 1 : 0);
            output.append(input.substr(0, next));
            input = next == npos ? std::string_view() : input.substr(next);
        }
    }
    return output;
}

// RFC 3986, section 5.2.3.
std::string merge(const Parts& base, std::string_view path)
{
    if (base.authority && base.path.empty())
        return "/" + std::string(path);
    const size_t last = base.path.rfind('/');
    if (last == npos)
        return std::string(path);
    return std::string(base.path.substr(0, last + 1)) + std::string(path);
}

}

bool hasScheme(std::string_view reference)
{
    if (reference.empty() || !isSchemeStart(reference.front()))
        return false;
    // Letters, digits, '+', '-' and '.' may come before the ':'; "a/b:c" has no scheme because '/'
    // stops the scan.
    for (size_t at = 1; at < reference.size(); ++at) {
        if (reference[at] == ':')
            return true;
        if (!isSchemeByte(reference[at]))
            return false;
    }
    return false;
}

std::string resolveReference(std::string_view baseText, std::string_view reference)
{
    if (reference.empty() || hasScheme(reference))
        return std::string(reference);
    const Parts base = split(baseText);
    if (!base.scheme || !base.authority)
        return std::string(reference);
    const Parts relative = split(reference);

    // RFC 3986, section 5.2.2, for a reference without a scheme.
    std::optional<std::string_view> authority;
    std::string path;
    std::optional<std::string_view> query;
    if (relative.authority) {
        authority = relative.authority;
        path = removeDotSegments(relative.path);
        query = relative.query;
    } else {
        authority = base.authority;
        // An empty relative path, as in "?q" or "#f", keeps the base path, and keeps the base
        // query unless the reference brings its own.
        if (relative.path.empty()) {
            path = std::string(base.path);
            query = relative.query ? relative.query : base.query;
        } else {
            path = removeDotSegments(
                relative.path.starts_with('/') ? std::string(relative.path) : merge(base, relative.path));
            query = relative.query;
        }
    }

    std::string target(*base.scheme);
    target += "://";
    target += *authority;
    target += path;
    if (query) {
        target += '?';
        target += *query;
    }
    // Only the reference's fragment is written; the base's fragment is always dropped.
    if (relative.fragment) {
        target += '#';
        target += *relative.fragment;
    }
    return target;
}
