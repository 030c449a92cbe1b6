#pragma once

#include "presentation/GrabTileFetcher.h"

class DownloadCache;

// Grab tiles through the program's HTTP client and its download cache.
class HttpGrabTileFetcher final : public GrabTileFetcher
{
public:
    // Without a cache (null) every grab tile is fetched.
    explicit HttpGrabTileFetcher(DownloadCache* cache)
        : m_cache(cache)
    { }

    std::optional<std::string> fetch(std::string_view url) override;

private:
    DownloadCache* m_cache;
};
