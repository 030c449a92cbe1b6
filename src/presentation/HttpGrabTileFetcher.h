#pragma once

#include "presentation/GrabTileFetcher.h"

class DownloadCache;
class HttpClient;

// Grab tiles through the program's HTTP client and its download cache.
class HttpGrabTileFetcher final : public GrabTileFetcher
{
public:
    // The client outlives the fetcher; without a cache (null) every grab tile is fetched.
    HttpGrabTileFetcher(const HttpClient& http, DownloadCache* cache)
        : m_http(http)
        , m_cache(cache)
    { }

    std::optional<std::string> fetch(std::string_view url) override;

private:
    const HttpClient& m_http;
    DownloadCache* m_cache;
};
