#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <curl/curl.h>

class HttpTransfer;
class WatchedRequest;

// Why a transfer failed, or nothing when it did not. A transfer fails when its answer began
// (a whole head arrived) and did not arrive whole: the connection broke off, the body ended
// before its announced length or stalled, or the whole transfer ran past its bound. A
// request that the caller or the closing program stopped, one that never got an answer, and
// a body cut at the body bound are not failures here: they keep what they received.
std::optional<std::string> transferFailure(
    CURLcode, const HttpTransfer&, const WatchedRequest&, uint32_t now, uint32_t timeout);
