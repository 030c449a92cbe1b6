#pragma once

#include <optional>
#include <string>
#include <string_view>

// Fetches the picture of a skin's grab tile from a web address; the skin loader reads file
// addresses itself. Called on the thread that loads the skin, and may block it.
class GrabTileFetcher
{
public:
    virtual ~GrabTileFetcher() = default;
    // The body, or none when nothing came back.
    virtual std::optional<std::string> fetch(std::string_view url) = 0;
};
