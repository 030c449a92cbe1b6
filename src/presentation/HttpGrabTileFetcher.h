#pragma once

#include "presentation/GrabTileFetcher.h"

// Grab tiles through the program's HTTP client and its download cache.
class HttpGrabTileFetcher final : public GrabTileFetcher
{
public:
    std::optional<std::string> fetch(std::string_view url) override;
};
