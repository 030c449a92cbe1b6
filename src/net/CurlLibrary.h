#pragma once

#include <string>

#include <curl/curl.h>

// The libcurl functions the HTTP client calls, resolved from the shared library (CurlLoader
// loads it when the first request needs it). A loaded library stays loaded for the rest of the
// process, even after this object goes: libcurl's global state is never cleaned up.
class CurlLibrary
{
public:
    // Loads the library dlopen finds by this name and initialises it. One that cannot be
    // loaded, lacks a function or fails to initialise is not usable: error() says why.
    explicit CurlLibrary(const std::string& fileName);

    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;

    bool isUsable() const { return m_error.empty(); }
    // Why the library cannot be used; empty when it can.
    const std::string& error() const { return m_error; }

    // Each null unless the library is usable.
    decltype(&curl_easy_init) easyInit { nullptr };
    decltype(&curl_easy_cleanup) easyCleanup { nullptr };
    decltype(&curl_easy_setopt) easySetopt { nullptr };
    decltype(&curl_easy_perform) easyPerform { nullptr };
    decltype(&curl_easy_getinfo) easyGetinfo { nullptr };
    decltype(&curl_easy_strerror) easyStrerror { nullptr };
    decltype(&curl_slist_append) slistAppend { nullptr };
    decltype(&curl_slist_free_all) slistFreeAll { nullptr };
    decltype(&curl_url) url { nullptr };
    decltype(&curl_url_cleanup) urlCleanup { nullptr };
    decltype(&curl_url_set) urlSet { nullptr };
    decltype(&curl_url_get) urlGet { nullptr };
    decltype(&curl_free) free { nullptr };

private:
    std::string m_error;
};
