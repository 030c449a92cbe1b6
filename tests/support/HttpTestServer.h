#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// One request as it arrived on the wire.
struct RecordedRequest
{
    std::string method;
    std::string target; // the request line's object name, exactly as sent
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers; // in order, names as sent
    std::string body;
    std::string head; // request line and header lines, raw

    // The first header of that name (compared without case), or nothing.
    std::optional<std::string> header(std::string_view name) const;
};

// What the server does with a request.
struct TestReply
{
    std::string bytes; // sent as they stand, then the connection is closed
    bool silent { false }; // send nothing and hold the connection until the server stops
    std::chrono::milliseconds delay { 0 }; // wait this long before answering
    // After bytes: these bytes one at a time, each after this interval (a dripping body).
    std::string trickle;
    std::chrono::milliseconds trickleInterval { 0 };
    // How the connection ends once everything is sent.
    enum class End : uint8_t {
        Close,
        Reset, // abortively: the peer reads a connection reset
        Hold, // kept open, silent, until the server stops
    };
    End end { End::Close };

    // A complete HTTP/1.1 response with a Content-Length and the given extra header lines
    // (each without its line end).
    static TestReply ok(std::string_view body, std::vector<std::string> headerLines = {});
    static TestReply status(
        int code, std::string_view reason, std::string_view body, std::vector<std::string> headerLines = {});
    static TestReply never();
    // The same answer, sent only after this wait.
    TestReply after(std::chrono::milliseconds wait) const
    {
        TestReply delayed = *this;
        delayed.delay = wait;
        return delayed;
    }
};

// A loopback HTTP server for tests: listens on 127.0.0.1 on a free port, answers each
// connection on its own thread, records every request and counts hits per object name.
// Answers come from a handler (default: 200 with body "ok"), so a test can play any
// server: slow, silent, broken or a proxy.
class HttpTestServer
{
public:
    using Handler = std::function<TestReply(const RecordedRequest&)>;

    HttpTestServer();
    explicit HttpTestServer(Handler);
    ~HttpTestServer();

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string url(std::string_view path = "/") const;

    void setHandler(Handler);
    // Answers requests for exactly this object name with reply; others go to the handler.
    void setReply(std::string target, TestReply reply);

    int hits() const;
    int hits(std::string_view target) const;
    std::vector<RecordedRequest> requests() const;
    RecordedRequest lastRequest() const;
    // Waits until at least count requests have arrived; false after timeout.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    // Closes the listening socket and every connection, and joins all threads.
    void stop();

private:
    void acceptLoop();
    void serve(int socket);

    int m_listener { -1 };
    uint16_t m_port { 0 };
    std::atomic<bool> m_stopping { false };
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    Handler m_handler;
    std::map<std::string, TestReply, std::less<>> m_replies;
    std::vector<RecordedRequest> m_requests;
    std::vector<std::thread> m_connectionThreads;
    std::vector<int> m_openSockets;
};

// A forwarding HTTP proxy for tests, on 127.0.0.1: takes absolute-form requests, checks
// Basic proxy credentials when it is given some (answering 407 without them), and forwards
// to the loopback server named in the request. Every request it saw is recorded.
class HttpTestProxy
{
public:
    HttpTestProxy();
    HttpTestProxy(std::string user, std::string password);

    uint16_t port() const { return m_server.port(); }
    std::vector<RecordedRequest> requests() const { return m_server.requests(); }
    int hits() const { return m_server.hits(); }

private:
    TestReply forward(const RecordedRequest&);

    std::optional<std::string> m_expectedAuthorization;
    HttpTestServer m_server;
};

// Base64 of text, for building and checking Basic credentials in tests.
std::string testBase64(std::string_view text);
