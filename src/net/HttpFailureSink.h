#pragma once

#include <string_view>

// Where the HTTP client reports a request that failed: an address it cannot use, a request
// that could not be made, a transfer error, a timeout or abort, or an error status (400 and
// up; its body is still returned). Nimbrel gives its client none and shows nothing, as a Tesk's
// network failures are silent; the nimbrel-tesk runner gives its client one to tell Tesk
// authors. Called on the requesting thread; the sink outlives the client it is given to.
class HttpFailureSink
{
public:
    virtual ~HttpFailureSink() = default;
    virtual void requestFailed(std::string_view url, std::string_view reason) = 0;
};
