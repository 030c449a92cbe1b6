#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

#include "net/CurlLibrary.h"

class BodyDecoder;
class TextBuffer;
class WatchedRequest;
struct ProxyRoute;
struct NetworkSettings;

struct CurlEasyDeleter
{
    const CurlLibrary* library { nullptr };
    void operator()(CURL* handle) const { library->easyCleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlListDeleter
{
    const CurlLibrary* library { nullptr };
    void operator()(curl_slist* list) const { library->slistFreeAll(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

// One libcurl transfer, a request and its response, made for a WatchedRequest: its progress
// callback ends the transfer when the request must end, its sockets are registered with the
// request so that the watchdog can wake it, and it collects the body (up to maxBodyLength,
// decompressed when it came gzip- or deflate-encoded, which every request asks for) and the
// raw head of the last response.
class HttpTransfer
{
public:
    // Bodies beyond this length (after decompression) are cut off there, as a failed read would.
    static constexpr size_t maxBodyLength = 32 * 1024 * 1024;
    // A head that grows beyond this ends the transfer.
    static constexpr size_t maxHeadLength = 1024 * 1024;

    enum class Schemes : uint8_t {
        Web, // http and https
        WebAndFtp,
    };

    // The library must be usable and outlive the transfer.
    HttpTransfer(WatchedRequest&, const CurlLibrary&);
    ~HttpTransfer();

    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // False when libcurl could not make a handle.
    bool isValid() const { return m_easy != nullptr; }
    CURL* handle() const { return m_easy.get(); }
    const CurlLibrary& curl() const { return m_curl; }

    // Applies what every request shares: callbacks, user agent, no cookies, the allowed
    // schemes, certificate checks and the connection route.
    bool configure(const NetworkSettings&, const ProxyRoute&, Schemes);
    // Extra request header lines; the list must live until perform returns.
    void setHeaders(CurlList);

    CURLcode perform();

    // The raw head of the last response (status line and header lines, each ending CR LF),
    // when one arrived complete.
    bool hasHead() const { return m_headComplete; }
    const std::string& head() const { return m_completeHead; }
    long statusCode() const;
    // True once any body byte arrived.
    bool bodyStarted() const { return m_bodyLength > 0; }
    size_t bodyLength() const { return m_bodyLength; }
    // The body gathered so far, zero-terminated; the chunks are concatenated once.
    TextBuffer takeBody();
    // libcurl's own words on why the transfer ended badly; empty when it gave none.
    const char* errorText() const { return m_errorText; }
    // The body came compressed and its compressed stream was damaged.
    bool decodingFailed() const { return m_decodingFailed; }

private:
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static curl_socket_t onOpenSocket(void* self, curlsocktype, curl_sockaddr*);
    // Keeps body bytes up to the bound; false when some did not fit.
    bool keepBody(std::string_view bytes);
    static int onCloseSocket(void* self, curl_socket_t);

    WatchedRequest& m_request;
    const CurlLibrary& m_curl;
    CurlList m_headers;
    CurlEasy m_easy;
    std::vector<std::string> m_chunks;
    size_t m_bodyLength { 0 };
    std::string m_currentHead;
    std::string m_completeHead;
    bool m_headComplete { false };
    char m_errorText[CURL_ERROR_SIZE] {};
    // Set when the final head names a content encoding the body must be decoded from.
    std::unique_ptr<BodyDecoder> m_decoder;
    bool m_decodingFailed { false };
};
