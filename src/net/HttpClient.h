#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "text/TextBuffer.h"

class DownloadCache;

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
// than the timeout setting (NetworkSettings, read at each request).
class HttpClient
{
public:
    // GET, or POST when postData is given. headers is one block of request header lines;
    // without it a POST gets form-encoded content headers. With a cache (null: none) a cached
    // body for the URL's canonical text answers at once (without headers), and a body fetched
    // whole is stored.
    static FetchResult fetch(std::string_view url, std::optional<std::string_view> headers,
        std::optional<std::string_view> postData, DownloadCache* cache, const std::atomic<bool>* abortFlag);

    // A plain retrieval of url as written (http, https or ftp), through the same request path,
    // redirections and cache handling as fetch. Nothing when the address could not be opened or
    // the answer broke off. The cache key is url as written.
    static std::optional<TextBuffer> download(
        std::string_view url, DownloadCache* cache, const std::atomic<bool>* abortFlag);
};
