/*
 * Runs a small HTTP/1.1 server on the loopback interface for tests, plus a forwarding proxy and a
 * base64 helper. The constructor binds a free port and starts an accept thread that polls every 50
 * ms; each accepted connection gets its own thread. That thread reads one request, records it
 * under the shared mutex, and answers with a reply fixed for that exact target or else with the
 * handler's reply. TestReply fields then shape the answer: a delay, silence until stop, bytes
 * trickled one at a time, and an end that closes, resets or holds the connection. stop ends every
 * thread and does its work only once.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Bytes are cast to unsigned char before tolower, since a negative char argument is undefined
    // for it; strings of different length never match.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string trimmed(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    // Leading spaces and tabs are removed, and at the end a carriage return too; e.g. " text/plain
    // \r" becomes "text/plain".
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return std::string(text.substr(begin, end - begin));
}

void sendAll(int socket, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail instead of raising SIGPIPE; on any
        // failure the rest is dropped without a report.
        ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        bytes.remove_prefix(size_t(sent));
    }
}

// Reads one request from socket; false when the peer closed or sent garbage.
bool readRequest(int socket, const std::atomic<bool>& stopping, RecordedRequest& request)
{
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    // Waits in 50 ms polls so that a stop is noticed. It answers false on a poll error, a closed
    // peer or a stop, and true after appending one chunk.
    auto readMore = [&]() {
        while (!stopping) {
            pollfd entry { socket, POLLIN, 0 };
            int ready = ::poll(&entry, 1, 50);
            if (ready < 0)
                return false;
            if (ready == 0)
                continue;
            ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            data.append(buffer, size_t(got));
            return true;
        }
        return false;
    };
    // Reads until the blank line that ends the head; that terminator may arrive split over several
    // reads.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (!readMore())
            return false;
    }
    // The head keeps the last header's CRLF, so every line in it ends with "\r\n" and the header
    // loop's search always finds one.
    request.head = data.substr(0, headEnd + 2);
    size_t lineEnd = request.head.find("\r\n");
    std::string_view requestLine(request.head.data(), lineEnd);
    size_t firstSpace = requestLine.find(' ');
    size_t lastSpace = requestLine.rfind(' ');
    // At least two spaces are needed; e.g. "GET /a HTTP/1.1" has spaces at 3 and 6, giving method
    // "GET", target "/a" and version "HTTP/1.1". A line with one space is refused.
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace)
        return false;
    request.method = std::string(requestLine.substr(0, firstSpace));
    request.target = std::string(requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1));
    request.version = std::string(requestLine.substr(lastSpace + 1));
    size_t position = lineEnd + 2;
    while (position < request.head.size()) {
        size_t end = request.head.find("\r\n", position);
        std::string_view line(request.head.data() + position, end - position);
        size_t colon = line.find(':');
        // Lines without a colon are skipped; names keep their case and values are trimmed.
        if (colon != std::string_view::npos)
            request.headers.emplace_back(std::string(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
        position = end + 2;
    }
    // A client that sent Expect: 100-continue waits for this interim answer before sending its
    // body.
    if (auto expect = request.header("Expect"); expect && equalsIgnoringCase(*expect, "100-continue"))
        sendAll(socket, "HTTP/1.1 100 Continue\r\n\r\n");
    size_t length = 0;
    // Without Content-Length the body is empty; a value strtoull cannot read also gives 0.
    if (auto contentLength = request.header("Content-Length"))
        length = size_t(std::strtoull(contentLength->c_str(), nullptr, 10));
    // Drops the head and its four-byte blank line, leaving what has arrived of the body; bytes
    // beyond the length are discarded.
    data.erase(0, headEnd + 4);
    while (data.size() < length) {
        if (!readMore())
            return false;
    }
    request.body = data.substr(0, length);
    return true;
}

}

std::optional<std::string> RecordedRequest::header(std::string_view name) const
{
    // Names compare without case, and the first matching header wins.
    for (const auto& [headerName, value] : headers) {
        if (equalsIgnoringCase(headerName, name))
            return value;
    }
    return std::nullopt;
}

TestReply TestReply::status(
    int code, std::string_view reason, std::string_view body, std::vector<std::string> headerLines)
{
    TestReply reply;
    reply.bytes = "HTTP/1.1 " + std::to_string(code) + " " + std::string(reason) + "\r\n";
    for (const std::string& line : headerLines)
        reply.bytes += line + "\r\n";
    // Content-Length always follows the body's size, and Connection: close tells the client that
    // the connection ends after this reply.
    reply.bytes += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    reply.bytes += body;
    return reply;
}

TestReply TestReply::ok(std::string_view body, std::vector<std::string> headerLines)
{
    return status(200, "OK", body, std::move(headerLines));
}

TestReply TestReply::never()
{
    TestReply reply;
    // A silent reply sends nothing and keeps serve waiting until stop.
    reply.silent = true;
    return reply;
}

HttpTestServer::HttpTestServer()
    : HttpTestServer([](const RecordedRequest&) { return TestReply::ok("ok"); })
{ }

HttpTestServer::HttpTestServer(Handler handler)
    : m_handler(std::move(handler))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // Port 0 from the zeroed address lets the system pick a free port, which getsockname reads
    // back. Any setup failure prints the reason and aborts the program.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0
        || ::listen(m_listener, 64) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::fprintf(stderr, "HttpTestServer: cannot listen on 127.0.0.1: %s\n", std::strerror(errno));
        std::abort();
    }
    m_port = ntohs(address.sin_port);
    // Started last, once m_port is set, since acceptLoop runs on this object.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer()
{
    stop();
}

std::string HttpTestServer::url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

void HttpTestServer::setHandler(Handler handler)
{
    std::lock_guard guard(m_mutex);
    m_handler = std::move(handler);
}

void HttpTestServer::setReply(std::string target, TestReply reply)
{
    std::lock_guard guard(m_mutex);
    m_replies[std::move(target)] = std::move(reply);
}

int HttpTestServer::hits() const
{
    std::lock_guard guard(m_mutex);
    return int(m_requests.size());
}

// Counts only requests whose target equals the argument exactly.
int HttpTestServer::hits(std::string_view target) const
{
    std::lock_guard guard(m_mutex);
    return int(std::count_if(m_requests.begin(), m_requests.end(),
        [&](const RecordedRequest& request) { return request.target == target; }));
}

std::vector<RecordedRequest> HttpTestServer::requests() const
{
    std::lock_guard guard(m_mutex);
    return m_requests;
}

RecordedRequest HttpTestServer::lastRequest() const
{
    std::lock_guard guard(m_mutex);
    // With no request yet, an empty RecordedRequest is returned.
    return m_requests.empty() ? RecordedRequest {} : m_requests.back();
}

bool HttpTestServer::waitForRequests(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(m_mutex);
    // Answers the predicate's last result: true once count requests are recorded, false if the
    // timeout passes first.
    return m_arrived.wait_for(guard, timeout, [&] { return int(m_requests.size()) >= count; });
}

void HttpTestServer::stop()
{
    // exchange lets only the first call proceed, so a later call, such as the destructor's after
    // an explicit stop, returns at once.
    if (m_stopping.exchange(true))
        return;
    ::shutdown(m_listener, SHUT_RDWR);
    // The listener is closed only after the accept thread has been joined, so that thread never
    // polls a closed descriptor.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    ::close(m_listener);
    std::vector<std::thread> threads;
    {
        std::lock_guard guard(m_mutex);
        // Shutting each connection down makes its reads and writes in serve fail, so the
        // connection threads can finish.
        for (int socket : m_openSockets)
            ::shutdown(socket, SHUT_RDWR);
        // Threads are joined outside the lock, because each serve takes m_mutex before it ends and
        // would wait forever on a join made under it.
        threads.swap(m_connectionThreads);
    }
    for (std::thread& thread : threads)
        thread.join();
}

void HttpTestServer::acceptLoop()
{
    while (!m_stopping) {
        pollfd entry { m_listener, POLLIN, 0 };
        if (::poll(&entry, 1, 50) <= 0)
            continue;
        int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        std::lock_guard guard(m_mutex);
        // Checked again under the lock, because stop collects the thread list under that same
        // lock; no thread is added after the list has been taken.
        if (m_stopping) {
            ::close(socket);
            break;
        }
        m_openSockets.push_back(socket);
        m_connectionThreads.emplace_back([this, socket] { serve(socket); });
    }
}

void HttpTestServer::serve(int socket)
{
    RecordedRequest request;
    // When the read fails, nothing is recorded and the connection is only closed.
    if (readRequest(socket, m_stopping, request)) {
        TestReply reply;
        std::unique_lock guard(m_mutex);
        // Recorded and announced before a reply is chosen, so waitForRequests wakes even for
        // silent or delayed replies.
        m_requests.push_back(request);
        m_arrived.notify_all();
        if (auto fixed = m_replies.find(request.target); fixed != m_replies.end()) {
            reply = fixed->second;
            guard.unlock();
        } else {
            // The handler may block (a proxy forwards), so it runs without the lock.
            Handler handler = m_handler;
            guard.unlock();
            reply = handler(request);
        }
        // Sleeps in 10 ms steps until the delay passes, or for a silent reply until stop; a stop
        // ends either wait.
        auto waitUntil = std::chrono::steady_clock::now() + reply.delay;
        while (!m_stopping && (reply.silent || std::chrono::steady_clock::now() < waitUntil))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!reply.silent && !m_stopping)
            sendAll(socket, reply.bytes);
        // Each trickled byte is sent alone after trickleInterval; a failed send ends the trickle.
        for (size_t i = 0; i < reply.trickle.size() && !m_stopping && !reply.silent; ++i) {
            std::this_thread::sleep_for(reply.trickleInterval);
            if (::send(socket, &reply.trickle[i], 1, MSG_NOSIGNAL) != 1)
                break;
        }
        if (reply.end == TestReply::End::Reset) {
            // Closing with a zero linger time sends a reset instead of an orderly end; it also
            // drops what is still unsent, so the peer gets time to read what was sent first.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            linger abortive { 1, 0 };
            ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            std::lock_guard guard(m_mutex);
            // Taken off the list before close, so stop never shuts down a descriptor number this
            // thread has already closed.
            m_openSockets.erase(std::remove(m_openSockets.begin(), m_openSockets.end(), socket), m_openSockets.end());
            ::close(socket);
            return;
        }
        // Hold keeps the connection open after the reply until stop.
        while (reply.end == TestReply::End::Hold && !m_stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard guard(m_mutex);
    // Every other path ends here: the socket leaves the list, then is shut down and closed.
    m_openSockets.erase(std::remove(m_openSockets.begin(), m_openSockets.end(), socket), m_openSockets.end());
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

HttpTestProxy::HttpTestProxy()
    : m_server([this](const RecordedRequest& request) { return forward(request); })
{ }

HttpTestProxy::HttpTestProxy(std::string user, std::string password)
    : m_expectedAuthorization("Basic " + testBase64(user + ":" + password))
    , m_server([this](const RecordedRequest& request) { return forward(request); })
{ }

TestReply HttpTestProxy::forward(const RecordedRequest& request)
{
    // The check applies only when a user and password were given. The header must equal "Basic "
    // followed by the base64 of user:password, or the answer is 407 with a Basic challenge.
    if (m_expectedAuthorization && request.header("Proxy-Authorization") != m_expectedAuthorization)
        return TestReply::status(407, "Proxy Authentication Required", "proxy says no",
            { "Proxy-Authenticate: Basic realm=\"test\"" });
    // Only loopback targets: "http://127.0.0.1:<port>/object".
    const std::string prefix = "http://127.0.0.1:";
    if (request.target.compare(0, prefix.size(), prefix) != 0)
        return TestReply::status(502, "Bad Gateway", "not a loopback target");
    size_t portEnd = request.target.find_first_not_of("0123456789", prefix.size());
    uint16_t targetPort = uint16_t(std::stoi(request.target.substr(prefix.size(), portEnd - prefix.size())));
    std::string object = portEnd == std::string::npos ? "/" : request.target.substr(portEnd);

    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(targetPort);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return TestReply::status(502, "Bad Gateway", "cannot connect");
    }
    std::string outgoing = request.method + " " + object + " HTTP/1.1\r\n";
    for (const auto& [name, value] : request.headers) {
        // Proxy-only headers and the client's Connection are dropped. Connection: close is added
        // so the target closes the connection, which ends the read loop below.
        if (!equalsIgnoringCase(name, "Proxy-Authorization") && !equalsIgnoringCase(name, "Proxy-Connection")
            && !equalsIgnoringCase(name, "Connection"))
            outgoing += name + ": " + value + "\r\n";
    }
    outgoing += "Connection: close\r\n\r\n" + request.body;
    sendAll(socket, outgoing);
    TestReply reply;
    char buffer[4096];
    ssize_t got;
    // The target's whole answer, status line included, is read until it closes and becomes the
    // reply's bytes unchanged.
    while ((got = ::recv(socket, buffer, sizeof buffer, 0)) > 0)
        reply.bytes.append(buffer, size_t(got));
    ::close(socket);
    return reply;
}

std::string testBase64(std::string_view text)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string result;
    size_t i = 0;
    // Each full three-byte group gives four characters, taking six bits at a time from the top.
    for (; i + 2 < text.size(); i += 3) {
        uint32_t group
            = uint32_t(uint8_t(text[i])) << 16 | uint32_t(uint8_t(text[i + 1])) << 8 | uint8_t(text[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            result += alphabet[(group >> shift) & 63];
    }
    // One or two leftover bytes give two or three characters, padded with '=' to four; e.g. five
    // bytes give 4 + 3 characters and one '=', eight in all.
    if (size_t rest = text.size() - i) {
        uint32_t group
            = uint32_t(uint8_t(text[i])) << 16 | (rest == 2 ? uint32_t(uint8_t(text[i + 1])) << 8 : 0);
        result += alphabet[(group >> 18) & 63];
        result += alphabet[(group >> 12) & 63];
        result += rest == 2 ? alphabet[(group >> 6) & 63] : '=';
        result += '=';
    }
    return result;
}
