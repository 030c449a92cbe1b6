#include "net/HttpClient.h"

#include <ctime>
#include <memory>
#include <string>

#include <curl/curl.h>

#include "core/Process.h"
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
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

struct CurlTextDeleter
{
    void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

// Registers a request with the watchdog for the lifetime of the guard.
class ScopedWatch
{
public:
    explicit ScopedWatch(WatchedRequest& request)
        : m_request(request)
    {
        HttpWatch::instance().watch(m_request);
    }
    ~ScopedWatch() { HttpWatch::instance().unwatch(m_request); }

private:
    WatchedRequest& m_request;
};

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
std::string serverAddress(std::string_view scheme, const UrlParts& parts)
{
    CurlUrl url(curl_url());
    if (!url)
        return {};
    const std::string schemeText(scheme);
    if (curl_url_set(url.get(), CURLUPART_SCHEME, schemeText.c_str(), 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_HOST, parts.host->c_str(), 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_PATH, "/", 0) != CURLUE_OK)
        return {};
    if (parts.port != 0
        && curl_url_set(url.get(), CURLUPART_PORT, std::to_string(parts.port).c_str(), 0) != CURLUE_OK)
        return {};
    char* text = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK)
        return {};
    CurlText owned(text);
    std::string address(text);
    if (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

// The scheme and host of an absolute address, as libcurl reads it ("http" when it has none).
bool schemeAndHost(const std::string& address, std::string& scheme, std::string& host)
{
    CurlUrl url(curl_url());
    if (!url
        || curl_url_set(
               url.get(), CURLUPART_URL, address.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME)
            != CURLUE_OK)
        return false;
    char* text = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &text, 0) != CURLUE_OK)
        return false;
    scheme = CurlText(text).get();
    text = nullptr;
    if (curl_url_get(url.get(), CURLUPART_HOST, &text, 0) != CURLUE_OK)
        return false;
    host = CurlText(text).get();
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
    curl_slist* next = curl_slist_append(head, line.c_str());
    list.reset(next ? next : head);
}

// The caller's block is split into lines; without one a POST gets form content headers.
CurlList requestHeaders(std::optional<std::string_view> headers, std::optional<std::string_view> postData)
{
    CurlList list;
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

// Tells the failure sink, when one is installed, why a transfer gave no proper answer.
void reportOutcome(std::string_view url, const HttpTransfer& transfer, CURLcode code,
    const WatchedRequest& request, const std::atomic<bool>* abortFlag, uint32_t timeout)
{
    if (!HttpFailureSink::installed())
        return;
    if (code != CURLE_OK) {
        std::string reason;
        if (abortFlag && *abortFlag)
            reason = "aborted";
        else if (request.isCut() || code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_OPERATION_TIMEDOUT)
            reason = Process::closing ? "stopped: the program is closing"
                                      : "no answer within " + std::to_string(timeout) + " seconds";
        else
            reason = curl_easy_strerror(code);
        HttpFailureSink::report(url, reason);
        return;
    }
    const long status = transfer.statusCode();
    if (status >= 400) {
        // The status line as the server sent it, without its line end.
        std::string line = transfer.hasHead() ? transfer.head().substr(0, transfer.head().find('\r')) : "";
        HttpFailureSink::report(url, line.empty() ? "HTTP status " + std::to_string(status) : line);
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

// Performs the request for parsed parts, following redirections the way browsers do.
FetchResult performRequest(std::string_view url, const UrlParts& parts,
    std::optional<std::string_view> headers, std::optional<std::string_view> postData,
    const std::atomic<bool>* abortFlag)
{
    if (!parts.host || parts.host->empty() || parts.port < 0 || parts.port > 65535) {
        HttpFailureSink::report(url, "the address names no usable host or port");
        return {};
    }
    const NetworkSettings settings = NetworkSettings::current();
    // Every other scheme is fetched over plain HTTP, as the request names only a host and port.
    const std::string scheme = parts.scheme == "https" ? "https" : "http";
    const std::string server = serverAddress(scheme, parts);
    if (server.empty()) {
        HttpFailureSink::report(url, "the address names no usable host or port");
        return {};
    }

    WatchedRequest request(abortFlag, secondsNow(), settings.timeout);
    ScopedWatch watchGuard(request);

    std::string address = server;
    std::string host = *parts.host;
    std::string currentScheme = scheme;
    std::optional<std::string_view> body = postData;
    for (int hop = 0;; ++hop) {
        HttpTransfer transfer(request);
        const ProxyRoute route = ProxyRoute::choose(settings, currentScheme, host);
        if (!transfer.isValid() || !transfer.configure(settings, route, HttpTransfer::Schemes::Web)) {
            HttpFailureSink::report(url, "the request could not be made");
            return hop == 0 ? FetchResult {} : FetchResult { TextBuffer(), std::nullopt, false, address };
        }
        CURL* easy = transfer.handle();
        curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
        std::string target;
        if (hop == 0) {
            // The object name is sent exactly as the parts give it, fragment included, in
            // absolute form when a proxy carries a plain HTTP request.
            target = requestTarget(parts);
            if (!route.isDirect() && scheme == "http")
                target = server + target;
            curl_easy_setopt(easy, CURLOPT_REQUEST_TARGET, target.c_str());
        }
        if (parts.user && !parts.user->empty() && lowerCased(host) == lowerCased(*parts.host)) {
            curl_easy_setopt(easy, CURLOPT_USERNAME, parts.user->c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, parts.password.value_or(std::string()).c_str());
            curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_ANY));
        }
        if (body) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body->data());
        }
        transfer.setHeaders(requestHeaders(headers, body));

        const CURLcode transferCode = transfer.perform();

        const long code = transfer.statusCode();
        char* location = nullptr;
        if (transfer.hasHead() && isRedirection(code) && hop < maxRedirections
            && !request.mustEnd(secondsNow())
            && curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
            std::string nextScheme;
            std::string nextHost;
            if (schemeAndHost(location, nextScheme, nextHost)) {
                address = location;
                currentScheme = nextScheme;
                host = nextHost;
                // Browsers turn a redirected POST into a GET except for 307 and 308.
                if (code != 307 && code != 308)
                    body.reset();
                request.setHeadArrived(false);
                continue;
            }
        }

        FetchResult result;
        if (transfer.hasHead())
            result.headers = TextBuffer(std::string_view(transfer.head()));
        result.address = hop == 0 ? askedAddress(url) : address;
        // An answer that broke off gives no body: the caller must not take part of one for all.
        std::optional<std::string> failure;
        if (transfer.hasHead() && isRedirection(code) && hop == maxRedirections && !request.stoppedByCaller())
            failure = "more than " + std::to_string(maxRedirections) + " redirections";
        else
            failure = transferFailure(transferCode, transfer, request, secondsNow(), settings.timeout);
        if (failure) {
            HttpFailureSink::report(url, *failure);
            return result;
        }
        reportOutcome(url, transfer, transferCode, request, abortFlag, settings.timeout);
        result.complete = transferCode == CURLE_OK && !request.isCut();
        result.body = transfer.takeBody();
        return result;
    }
}

}

FetchResult HttpClient::fetch(std::string_view url, std::optional<std::string_view> headers,
    std::optional<std::string_view> postData, DownloadCache* cache, const std::atomic<bool>* abortFlag)
{
    UrlParts parts;
    if (!parseUrl(url, parts)) {
        HttpFailureSink::report(url, "not a usable address");
        return {};
    }
    const std::string key = urlToText(parts);
    if (cache) {
        std::optional<TextBuffer> hit = cache->lookup(key);
        if (hit && hit->length() > 0)
            return FetchResult { std::move(hit), std::nullopt, true, askedAddress(url) };
    }
    FetchResult result = performRequest(url, parts, headers, postData, abortFlag);
    // A cut transfer holds part of the body at best; caching it would serve it for good.
    if (cache && result.body && result.complete)
        cache->store(key, result.body->view());
    return result;
}

std::optional<TextBuffer> HttpClient::download(
    std::string_view url, DownloadCache* cache, const std::atomic<bool>* abortFlag)
{
    if (cache) {
        std::optional<TextBuffer> hit = cache->lookup(url);
        if (hit && hit->length() > 0)
            return hit;
    }
    const NetworkSettings settings = NetworkSettings::current();
    const std::string address(url);
    std::string scheme;
    std::string host;
    if (!schemeAndHost(address, scheme, host)) {
        HttpFailureSink::report(url, "not a usable address");
        return std::nullopt;
    }

    WatchedRequest request(abortFlag, secondsNow(), settings.timeout);
    ScopedWatch watchGuard(request);
    HttpTransfer transfer(request);
    if (!transfer.isValid()
        || !transfer.configure(
            settings, ProxyRoute::choose(settings, scheme, host), HttpTransfer::Schemes::WebAndFtp)) {
        HttpFailureSink::report(url, "the request could not be made");
        return std::nullopt;
    }
    CURL* easy = transfer.handle();
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(maxRedirections));
    const CURLcode code = transfer.perform();
    if (std::optional<std::string> failure
        = transferFailure(code, transfer, request, secondsNow(), settings.timeout)) {
        HttpFailureSink::report(url, *failure);
        return std::nullopt;
    }
    reportOutcome(url, transfer, code, request, abortFlag, settings.timeout);
    if (code != CURLE_OK && !transfer.hasHead() && !transfer.bodyStarted())
        return std::nullopt;
    std::optional<TextBuffer> body = transfer.takeBody();
    if (cache && code == CURLE_OK && !request.isCut())
        cache->store(url, body->view());
    return body;
}
