#include "net/HttpClient.h"

#include <ctime>
#include <memory>
#include <string>

#include <curl/curl.h>

#include "core/Process.h"
#include "net/CurlLibrary.h"
#include "net/CurlLoader.h"
#include "net/DownloadCache.h"
#include "net/HttpFailureSink.h"
#include "net/HttpTransfer.h"
#include "net/HttpWatch.h"
#include "net/NetworkSettings.h"
#include "net/ProxyRoute.h"
#include "net/TransferFailure.h"
#include "net/UrlParts.h"
#include "net/WatchedRequest.h"
#include "text/TextHelpers.h"

namespace {

constexpr int maxRedirections = 20;

struct CurlUrlDeleter
{
    const CurlLibrary* library;
    void operator()(CURLU* url) const { library->urlCleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

struct CurlTextDeleter
{
    const CurlLibrary* library;
    void operator()(char* text) const { library->free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

// Registers a request with the watch (when there is one) for the lifetime of the guard.
class ScopedWatch
{
public:
    ScopedWatch(HttpWatch* watch, WatchedRequest& request)
        : m_watch(watch)
        , m_request(request)
    {
        if (m_watch)
            m_watch->watch(m_request);
    }
    ~ScopedWatch()
    {
        if (m_watch)
            m_watch->unwatch(m_request);
    }
    ScopedWatch(const ScopedWatch&) = delete;
    ScopedWatch& operator=(const ScopedWatch&) = delete;

private:
    HttpWatch* m_watch;
    WatchedRequest& m_request;
};

// Tells the sink, when there is one.
void report(HttpFailureSink* failures, std::string_view url, std::string_view reason)
{
    if (failures)
        failures->requestFailed(url, reason);
}

uint32_t secondsNow()
{
    return uint32_t(std::time(nullptr));
}

// The object name goes on the request line as written, except for bytes that cannot stand
// there: blanks, control bytes (a line break would start a header of its own) and bytes
// above 126 are percent-encoded.
std::string requestTarget(const UrlParts& parts)
{
    std::string object = parts.path.value_or(std::string());
    if (parts.fragment) {
        object += '#';
        object += *parts.fragment;
    }
    object += parts.query.value_or(std::string());
    if (object.empty() || object[0] != '/')
        object.insert(0, 1, '/');
    static const char digits[] = "0123456789ABCDEF";
    std::string target;
    for (unsigned char c : object) {
        if (c <= 32 || c >= 127) {
            target += '%';
            target += digits[c >> 4];
            target += digits[c & 15];
        } else {
            target += char(c);
        }
    }
    return target;
}

// "scheme://host[:port]" for the parts, checked by libcurl's URL parser; empty when the host
// or port cannot be used.
std::string serverAddress(const CurlLibrary& curl, std::string_view scheme, const UrlParts& parts)
{
    CurlUrl url(curl.url(), CurlUrlDeleter { &curl });
    if (!url)
        return {};
    const std::string schemeText(scheme);
    if (curl.urlSet(url.get(), CURLUPART_SCHEME, schemeText.c_str(), 0) != CURLUE_OK
        || curl.urlSet(url.get(), CURLUPART_HOST, parts.host->c_str(), 0) != CURLUE_OK
        || curl.urlSet(url.get(), CURLUPART_PATH, "/", 0) != CURLUE_OK)
        return {};
    if (parts.port != 0
        && curl.urlSet(url.get(), CURLUPART_PORT, std::to_string(parts.port).c_str(), 0) != CURLUE_OK)
        return {};
    char* text = nullptr;
    if (curl.urlGet(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK)
        return {};
    CurlText owned(text, CurlTextDeleter { &curl });
    std::string address(text);
    if (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

// The scheme and host of an absolute address, as libcurl reads it ("http" when it has none).
bool schemeAndHost(
    const CurlLibrary& curl, const std::string& address, std::string& scheme, std::string& host)
{
    CurlUrl url(curl.url(), CurlUrlDeleter { &curl });
    if (!url
        || curl.urlSet(
               url.get(), CURLUPART_URL, address.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME)
            != CURLUE_OK)
        return false;
    char* text = nullptr;
    if (curl.urlGet(url.get(), CURLUPART_SCHEME, &text, 0) != CURLUE_OK)
        return false;
    scheme = CurlText(text, CurlTextDeleter { &curl }).get();
    text = nullptr;
    if (curl.urlGet(url.get(), CURLUPART_HOST, &text, 0) != CURLUE_OK)
        return false;
    host = CurlText(text, CurlTextDeleter { &curl }).get();
    return true;
}

bool hasHeaderNamed(std::string_view block, std::string_view name)
{
    size_t position = 0;
    while (position < block.size()) {
        size_t end = block.find('\n', position);
        if (end == std::string_view::npos)
            end = block.size();
        std::string_view line = block.substr(position, end - position);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.size() > name.size() && line[name.size()] == ':'
            && lowerCased(line.substr(0, name.size())) == name)
            return true;
        position = end + 1;
    }
    return false;
}

void appendLine(CurlList& list, const std::string& line)
{
    curl_slist* head = list.release();
    curl_slist* next = list.get_deleter().library->slistAppend(head, line.c_str());
    list.reset(next ? next : head);
}

// The caller's block is split into lines; without one a POST gets form content headers.
CurlList requestHeaders(const CurlLibrary& curl, std::optional<std::string_view> headers,
    std::optional<std::string_view> postData)
{
    CurlList list(nullptr, CurlListDeleter { &curl });
    if (headers) {
        size_t position = 0;
        while (position < headers->size()) {
            size_t end = headers->find('\n', position);
            if (end == std::string_view::npos)
                end = headers->size();
            std::string_view line = headers->substr(position, end - position);
            while (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (!line.empty())
                appendLine(list, std::string(line));
            position = end + 1;
        }
    }
    if (postData) {
        if (!headers) {
            appendLine(list, "Content-type: application/x-www-form-urlencoded");
            appendLine(list, "Content-length: " + std::to_string(postData->size()));
        } else if (!hasHeaderNamed(*headers, "content-type")) {
            // libcurl would add a content type of its own; an empty header suppresses it.
            appendLine(list, "Content-Type:");
        }
        if (!headers || !hasHeaderNamed(*headers, "expect"))
            appendLine(list, "Expect:");
    }
    return list;
}

// Tells the failure sink, when there is one, why a transfer gave no proper answer.
void reportOutcome(HttpFailureSink* failures, std::string_view url, const HttpTransfer& transfer,
    CURLcode code, const WatchedRequest& request, const std::atomic<bool>* abortFlag, uint32_t timeout)
{
    if (!failures)
        return;
    if (code != CURLE_OK) {
        std::string reason;
        if (abortFlag && *abortFlag)
            reason = "aborted";
        else if (request.isCut() || code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_OPERATION_TIMEDOUT)
            reason = Process::closing ? "stopped: the program is closing"
                                      : "no answer within " + std::to_string(timeout) + " seconds";
        else
            reason = transfer.curl().easyStrerror(code);
        failures->requestFailed(url, reason);
        return;
    }
    const long status = transfer.statusCode();
    if (status >= 400) {
        // The status line as the server sent it, without its line end.
        std::string line = transfer.hasHead() ? transfer.head().substr(0, transfer.head().find('\r')) : "";
        failures->requestFailed(url, line.empty() ? "HTTP status " + std::to_string(status) : line);
    }
}

// The address as asked for, with the scheme a request takes when it names none.
std::string askedAddress(std::string_view url)
{
    return url.find("://") == std::string_view::npos ? "http://" + std::string(url) : std::string(url);
}

bool isRedirection(long code)
{
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// Where the next request of a redirected chain goes, and the body it carries.
struct Hop
{
    int index { 0 }; // 0 for the request asked for
    std::string address;
    std::string host;
    std::string scheme;
    std::optional<std::string_view> body;
};

// The first request of a chain.
struct ChainStart
{
    std::string address;
    std::string scheme;
    std::string host;
    // A fetch's parts, which give the first request's exact target and the credentials, and
    // their server address; null for a download, which asks for the address as written.
    const UrlParts* parts { nullptr };
    std::string server;
    HttpTransfer::Schemes schemes { HttpTransfer::Schemes::Web };
};

// What the chain's last answer gave, and whether any answer began at all.
struct ChainEnd
{
    FetchResult result;
    bool answered { false };
};

// Sets the hop's address, the exact request target of a fetch's first hop, the credentials (only
// towards the host the fetch's address named), the body and the header lines.
void configureHop(HttpTransfer& transfer, const Hop& hop, const ChainStart& start, const ProxyRoute& route,
    std::optional<std::string_view> headers)
{
    CURL* easy = transfer.handle();
    const CurlLibrary& curl = transfer.curl();
    curl.easySetopt(easy, CURLOPT_URL, hop.address.c_str());
    const UrlParts* parts = start.parts;
    if (parts && hop.index == 0) {
        // The object name is sent exactly as the parts give it, fragment included, in absolute
        // form when a proxy carries a plain HTTP request.
        std::string target = requestTarget(*parts);
        if (!route.isDirect() && hop.scheme == "http")
            target = start.server + target;
        curl.easySetopt(easy, CURLOPT_REQUEST_TARGET, target.c_str());
    }
    if (parts && parts->user && !parts->user->empty() && lowerCased(hop.host) == lowerCased(*parts->host)) {
        curl.easySetopt(easy, CURLOPT_USERNAME, parts->user->c_str());
        curl.easySetopt(easy, CURLOPT_PASSWORD, parts->password.value_or(std::string()).c_str());
        curl.easySetopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_ANY));
    }
    if (hop.body) {
        curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(hop.body->size()));
        curl.easySetopt(easy, CURLOPT_POSTFIELDS, hop.body->data());
    }
    transfer.setHeaders(requestHeaders(curl, headers, hop.body));
}

// Moves the hop on to where the answer redirects, when it is a redirection that may be followed
// (the 21st is not); false when the answer is the chain's last.
bool followRedirection(HttpTransfer& transfer, WatchedRequest& request, Hop& hop)
{
    const long code = transfer.statusCode();
    char* location = nullptr;
    if (!transfer.hasHead() || !isRedirection(code) || hop.index >= maxRedirections
        || request.mustEnd(secondsNow())
        || transfer.curl().easyGetinfo(transfer.handle(), CURLINFO_REDIRECT_URL, &location) != CURLE_OK
        || !location)
        return false;
    std::string nextScheme;
    std::string nextHost;
    if (!schemeAndHost(transfer.curl(), location, nextScheme, nextHost))
        return false;
    hop.address = location;
    hop.scheme = nextScheme;
    hop.host = nextHost;
    ++hop.index;
    // Browsers turn a redirected POST into a GET except for 307 and 308.
    if (code != 307 && code != 308)
        hop.body.reset();
    request.setHeadArrived(false);
    return true;
}

// What the chain's last answer gives: its head and address, and its body unless it broke off
// (then the failure sink hears why).
FetchResult lastAnswer(HttpFailureSink* failures, std::string_view url, HttpTransfer& transfer,
    CURLcode transferCode, const WatchedRequest& request, const Hop& hop, const std::atomic<bool>* abortFlag,
    uint32_t timeout)
{
    FetchResult result;
    if (transfer.hasHead())
        result.headers = TextBuffer(std::string_view(transfer.head()));
    result.address = hop.index == 0 ? askedAddress(url) : hop.address;
    // An answer that broke off gives no body: the caller must not take part of one for all.
    std::optional<std::string> failure;
    if (transfer.hasHead() && isRedirection(transfer.statusCode()) && hop.index == maxRedirections
        && !request.stoppedByCaller())
        failure = "more than " + std::to_string(maxRedirections) + " redirections";
    else
        failure = transferFailure(transferCode, transfer, request, secondsNow(), timeout);
    if (failure) {
        report(failures, url, *failure);
        return result;
    }
    reportOutcome(failures, url, transfer, transferCode, request, abortFlag, timeout);
    result.complete = transferCode == CURLE_OK && !request.isCut();
    result.body = transfer.takeBody();
    return result;
}

// The one request path of the client: the request, then the redirections the way browsers
// follow them, each through the proxy route of its own scheme and host, under one watch.
ChainEnd followChain(const CurlLibrary& curl, const NetworkSettings& settings, HttpWatch* watch,
    HttpFailureSink* failures, std::string_view url, const ChainStart& start,
    std::optional<std::string_view> headers, std::optional<std::string_view> postData,
    const std::atomic<bool>* abortFlag)
{
    WatchedRequest request(abortFlag, secondsNow(), settings.timeout);
    ScopedWatch watchGuard(watch, request);
    Hop hop { 0, start.address, start.host, start.scheme, postData };
    for (;;) {
        HttpTransfer transfer(request, curl);
        const ProxyRoute route = ProxyRoute::choose(settings, hop.scheme, hop.host);
        if (!transfer.isValid() || !transfer.configure(settings, route, start.schemes)) {
            report(failures, url, "the request could not be made");
            if (hop.index == 0)
                return {};
            return { FetchResult { TextBuffer(), std::nullopt, false, hop.address }, true };
        }
        configureHop(transfer, hop, start, route, headers);
        const CURLcode transferCode = transfer.perform();
        if (followRedirection(transfer, request, hop))
            continue;
        const bool answered = transferCode == CURLE_OK || transfer.hasHead() || transfer.bodyStarted();
        return { lastAnswer(failures, url, transfer, transferCode, request, hop, abortFlag, settings.timeout),
            answered };
    }
}

// A cached body for the key; nothing without a cache or an entry.
std::optional<TextBuffer> cachedBody(DownloadCache* cache, std::string_view key)
{
    if (!cache)
        return std::nullopt;
    std::optional<TextBuffer> hit = cache->lookup(key);
    if (hit && hit->length() > 0)
        return hit;
    return std::nullopt;
}

// A cut transfer holds part of the body at best; caching it would serve it for good.
void storeIfWhole(DownloadCache* cache, std::string_view key, const FetchResult& result)
{
    if (cache && result.body && result.complete)
        cache->store(key, result.body->view());
}
}

const CurlLibrary* HttpClient::usableLibrary(std::string_view url) const
{
    if (!m_curl) {
        report(m_failures, url, "no libcurl was given to make the request with");
        return nullptr;
    }
    const CurlLibrary& curl = m_curl->library();
    if (!curl.isUsable()) {
        report(m_failures, url, curl.error());
        return nullptr;
    }
    return &curl;
}

NetworkSettings HttpClient::networkSettings() const
{
    return m_network ? m_network->current() : NetworkSettings {};
}

FetchResult HttpClient::fetch(std::string_view url, std::optional<std::string_view> headers,
    std::optional<std::string_view> postData, DownloadCache* cache, const std::atomic<bool>* abortFlag) const
{
    UrlParts parts;
    if (!parseUrl(url, parts)) {
        report(m_failures, url, "not a usable address");
        return {};
    }
    const std::string key = urlToText(parts);
    if (std::optional<TextBuffer> hit = cachedBody(cache, key))
        return FetchResult { std::move(hit), std::nullopt, true, askedAddress(url) };
    if (!parts.host || parts.host->empty() || parts.port < 0 || parts.port > 65535) {
        report(m_failures, url, "the address names no usable host or port");
        return {};
    }
    const CurlLibrary* library = usableLibrary(url);
    if (!library)
        return {};
    const CurlLibrary& curl = *library;
    ChainStart start;
    // Every other scheme is fetched over plain HTTP, as the request names only a host and port.
    start.scheme = parts.scheme == "https" ? "https" : "http";
    start.server = serverAddress(curl, start.scheme, parts);
    if (start.server.empty()) {
        report(m_failures, url, "the address names no usable host or port");
        return {};
    }
    start.address = start.server;
    start.host = *parts.host;
    start.parts = &parts;
    FetchResult result
        = followChain(curl, networkSettings(), m_watch, m_failures, url, start, headers, postData, abortFlag)
              .result;
    storeIfWhole(cache, key, result);
    return result;
}

std::optional<TextBuffer> HttpClient::download(
    std::string_view url, DownloadCache* cache, const std::atomic<bool>* abortFlag) const
{
    if (std::optional<TextBuffer> hit = cachedBody(cache, url))
        return hit;
    const CurlLibrary* library = usableLibrary(url);
    if (!library)
        return std::nullopt;
    const CurlLibrary& curl = *library;
    ChainStart start;
    start.address = std::string(url);
    if (!schemeAndHost(curl, start.address, start.scheme, start.host)) {
        report(m_failures, url, "not a usable address");
        return std::nullopt;
    }
    start.schemes = HttpTransfer::Schemes::WebAndFtp;
    ChainEnd end = followChain(
        curl, networkSettings(), m_watch, m_failures, url, start, std::nullopt, std::nullopt, abortFlag);
    if (!end.answered)
        return std::nullopt;
    storeIfWhole(cache, url, end.result);
    return std::move(end.result.body);
}
