#pragma once

#include <atomic>
#include <string_view>

// Where the HTTP client reports a request that failed: an address it cannot use, a request
// that could not be made, a transfer error, a timeout or abort, or an error status (400 and
// up; its body is still returned). Nimbrel installs none and shows nothing, as a Tesk's
// network failures are silent; the nimbrel-tesk runner installs one to tell Tesk authors.
// Called on the requesting thread; an installed sink must stay alive until the process ends.
class HttpFailureSink
{
public:
    virtual ~HttpFailureSink() = default;
    virtual void requestFailed(std::string_view url, std::string_view reason) = 0;

    static void install(HttpFailureSink* sink) { s_installed = sink; }
    static HttpFailureSink* installed() { return s_installed; }

    // Tells the installed sink, if any.
    static void report(std::string_view url, std::string_view reason)
    {
        if (HttpFailureSink* sink = s_installed)
            sink->requestFailed(url, reason);
    }

private:
    static inline std::atomic<HttpFailureSink*> s_installed { nullptr };
};
