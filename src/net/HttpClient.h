#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "text/TextBuffer.h"

class CurlLibrary;
class CurlLoader;
class DownloadCache;
class HttpFailureSink;
class HttpWatch;
class NetworkSettingsHolder;
struct NetworkSettings;

// What a fetch produced. A body (possibly empty) comes back whenever the request could be
// made and its answer, when one began, arrived whole or was cut on purpose (abort, timeout,
// body bound). An unusable URL, a request that could not be created and an answer that broke
// off (see transferFailure, or a 21st redirection) give none; the head, when one came, stays.
struct FetchResult
{
    std::optional<TextBuffer> body;
    // The raw head of the response: status line and header lines, each ending CR LF.
    std::optional<TextBuffer> headers;
    // The response arrived whole: not cut by an abort, the timeout, the closing program or
    // the body bound, and no failed read. Only whole bodies go into the download cache.
    bool complete { false };
    // The address the body came from: the one asked for, or where the last redirection led.
    std::string address;
};

// The program's only way to the network. Both calls block the calling thread; the request
// watchdog ends a request whose abort flag goes up or whose server keeps it waiting longer
// than the timeout setting (its NetworkSettingsHolder, read at each request). The entry points
// build one for a run and hand it down; any thread may use it.
class HttpClient
{
public:
    // The watch (null: none) shows each request to the request watchdog it is joined to, which
    // cuts it; without one nothing cuts a request from outside. Failures go to the sink (null:
    // none, they stay silent). Requests connect as the network settings say (null: the
    // defaults, direct and a 15 second timeout). Requests go through the libcurl the loader
    // gives, loaded on the first request (null: none); without a usable one each request fails
    // and the sink hears why. Each outlives the client.
    explicit HttpClient(const CurlLoader* curl, HttpWatch* watch = nullptr,
        HttpFailureSink* failures = nullptr, const NetworkSettingsHolder* network = nullptr)
        : m_curl(curl)
        , m_watch(watch)
        , m_failures(failures)
        , m_network(network)
    { }

    // GET, or POST when postData is given. headers is one block of request header lines;
    // without it a POST gets form-encoded content headers. With a cache (null: none) a cached
    // body for the URL's canonical text answers at once (without headers), and a body fetched
    // whole is stored.
    FetchResult fetch(std::string_view url, std::optional<std::string_view> headers,
        std::optional<std::string_view> postData, DownloadCache* cache,
        const std::atomic<bool>* abortFlag) const;

    // A plain retrieval of url as written (http, https or ftp), through the same request path,
    // redirections and cache handling as fetch. Nothing when the address could not be opened or
    // the answer broke off. The cache key is url as written.
    std::optional<TextBuffer> download(
        std::string_view url, DownloadCache* cache, const std::atomic<bool>* abortFlag) const;

private:
    // A copy of the settings current now: a request keeps the values it started with.
    NetworkSettings networkSettings() const;
    // The loaded libcurl; null (the failure reported) when there is none to use.
    const CurlLibrary* usableLibrary(std::string_view url) const;

    const CurlLoader* m_curl;
    HttpWatch* m_watch;
    HttpFailureSink* m_failures;
    const NetworkSettingsHolder* m_network;
};
