#include "net/HttpTransfer.h"

#include <ctime>
#include <sys/socket.h>
#include <unistd.h>

#include "net/BodyDecoder.h"
#include "net/NetworkSettings.h"
#include "net/ProxyRoute.h"
#include "net/ResponseHead.h"
#include "net/WatchedRequest.h"
#include "text/TextBuffer.h"

namespace {

constexpr const char* userAgent = "Mozilla/4.0 (compatible; MSIE 5.01; Windows NT 5.0)";

uint32_t secondsNow()
{
    return uint32_t(std::time(nullptr));
}

}

HttpTransfer::HttpTransfer(WatchedRequest& request, const CurlLibrary& curl)
    : m_request(request)
    , m_curl(curl)
    , m_headers(nullptr, CurlListDeleter { &curl })
    , m_easy(nullptr, CurlEasyDeleter { &curl })
{
    if (curl.isUsable())
        m_easy.reset(curl.easyInit());
}

HttpTransfer::~HttpTransfer()
{
    // Cleaning up closes the sockets through onCloseSocket, which still needs m_request.
    m_easy.reset();
}

bool HttpTransfer::configure(const NetworkSettings& settings, const ProxyRoute& route, Schemes schemes)
{
    CURL* easy = m_easy.get();
    if (!easy)
        return false;
    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
        ok = ok && m_curl.easySetopt(easy, option, value) == CURLE_OK;
    };

    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ERRORBUFFER, static_cast<char*>(m_errorText));
    set(CURLOPT_USERAGENT, userAgent);
    // HTTP/1.1 keeps the response head in the form scripts read it.
    set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_PROTOCOLS_STR, schemes == Schemes::Web ? "http,https" : "http,https,ftp");
    set(CURLOPT_REDIR_PROTOCOLS_STR, schemes == Schemes::Web ? "http,https" : "http,https,ftp");
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.certificateFile.empty()) {
        set(CURLOPT_CAINFO, settings.certificateFile.c_str());
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    // Compression saves most of a feed's bytes. The body is decoded here rather than by
    // libcurl, which would fail a body in an encoding it does not know instead of passing it on.
    set(CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // A body that stops arriving ends after the same time a response head may take.
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, long(settings.timeout));

    set(CURLOPT_WRITEFUNCTION, &HttpTransfer::onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(this));
    set(CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &HttpTransfer::onProgress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(this));
    set(CURLOPT_OPENSOCKETFUNCTION, &HttpTransfer::onOpenSocket);
    set(CURLOPT_OPENSOCKETDATA, static_cast<void*>(this));
    set(CURLOPT_CLOSESOCKETFUNCTION, &HttpTransfer::onCloseSocket);
    set(CURLOPT_CLOSESOCKETDATA, static_cast<void*>(this));

    // The route is always explicit, so that libcurl's own reading of the environment never
    // disagrees with the connection mode.
    set(CURLOPT_PROXY, route.address.c_str());
    set(CURLOPT_NOPROXY, "");
    if (!route.isDirect()) {
        set(CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
        if (route.user) {
            set(CURLOPT_PROXYUSERNAME, route.user->c_str());
            set(CURLOPT_PROXYPASSWORD, route.password.value_or(std::string()).c_str());
        }
    }
    return ok;
}

void HttpTransfer::setHeaders(CurlList headers)
{
    m_headers = std::move(headers);
    m_curl.easySetopt(m_easy.get(), CURLOPT_HTTPHEADER, m_headers.get());
}

CURLcode HttpTransfer::perform()
{
    if (!m_easy)
        return CURLE_FAILED_INIT;
    return m_curl.easyPerform(m_easy.get());
}

long HttpTransfer::statusCode() const
{
    long code = 0;
    if (m_easy)
        m_curl.easyGetinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &code);
    return code;
}

TextBuffer HttpTransfer::takeBody()
{
    TextBuffer body { static_cast<int>(m_bodyLength) };
    for (const std::string& chunk : m_chunks)
        body.append(std::string_view(chunk));
    m_chunks.clear();
    m_bodyLength = 0;
    return body;
}

bool HttpTransfer::keepBody(std::string_view bytes)
{
    const size_t room = maxBodyLength - m_bodyLength;
    const size_t kept = bytes.size() < room ? bytes.size() : room;
    if (kept > 0) {
        m_chunks.emplace_back(bytes.data(), kept);
        m_bodyLength += kept;
    }
    return kept == bytes.size();
}

size_t HttpTransfer::onBody(char* data, size_t size, size_t count, void* self)
{
    auto& transfer = *static_cast<HttpTransfer*>(self);
    const size_t length = size * count;
    // Body bytes mean the final response has begun: from now on only an abort ends it.
    transfer.m_request.setHeadArrived(true);
    // Answering less than was given ends the transfer, keeping what was read.
    if (!transfer.m_decoder)
        return transfer.keepBody(std::string_view(data, length)) ? length : 0;
    const BodyDecoder::Outcome outcome = transfer.m_decoder->decode(
        std::string_view(data, length), [&](std::string_view bytes) { return transfer.keepBody(bytes); });
    if (outcome == BodyDecoder::Outcome::Damaged)
        transfer.m_decodingFailed = true;
    return outcome == BodyDecoder::Outcome::More ? length : 0;
}

size_t HttpTransfer::onHeader(char* data, size_t size, size_t count, void* self)
{
    auto& transfer = *static_cast<HttpTransfer*>(self);
    const size_t length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);

    if (line.rfind("HTTP/", 0) == 0) {
        // A new response begins (after a 100 Continue, an authentication round or a proxy's
        // CONNECT answer): only the last one is returned.
        transfer.m_currentHead.clear();
        transfer.m_completeHead.clear();
        transfer.m_headComplete = false;
        transfer.m_decoder.reset();
    }
    if (!line.empty()) {
        if (transfer.m_currentHead.size() + line.size() + 2 > maxHeadLength)
            return 0;
        transfer.m_currentHead.append(line);
        transfer.m_currentHead.append("\r\n");
        return length;
    }

    // The blank line ends a head.
    transfer.m_completeHead = transfer.m_currentHead;
    transfer.m_headComplete = !transfer.m_completeHead.empty();
    long code = 0;
    transfer.m_curl.easyGetinfo(transfer.m_easy.get(), CURLINFO_RESPONSE_CODE, &code);
    // Interim answers, redirections and authentication challenges may be followed by another
    // head; the timeout keeps covering the wait for it (body bytes end that wait too).
    const bool interim = code < 200 || (code >= 300 && code < 400) || code == 401 || code == 407;
    if (!interim)
        transfer.m_request.setHeadArrived(true);
    if (std::optional<std::string_view> encoding = responseHeader(transfer.m_completeHead, "content-encoding"))
        transfer.m_decoder = BodyDecoder::forContentEncoding(*encoding);
    return length;
}

int HttpTransfer::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<HttpTransfer*>(self);
    return transfer.m_request.mustEnd(secondsNow()) ? 1 : 0;
}

curl_socket_t HttpTransfer::onOpenSocket(void* self, curlsocktype, curl_sockaddr* address)
{
    auto& transfer = *static_cast<HttpTransfer*>(self);
    int socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket < 0)
        return CURL_SOCKET_BAD;
    transfer.m_request.addSocket(socket);
    return socket;
}

int HttpTransfer::onCloseSocket(void* self, curl_socket_t socket)
{
    auto& transfer = *static_cast<HttpTransfer*>(self);
    transfer.m_request.removeSocket(socket);
    return ::close(socket);
}
