#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small static HTTP/1.1 server on 127.0.0.1 for the benchmark: answers GET requests from
// an in-memory table of bodies, keeps connections alive as clients ask, serves each
// connection on a thread of its own and counts the requests it answered.
class FeedServer
{
public:
    FeedServer();
    ~FeedServer();
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    // Before start: what to answer for a path.
    void add(std::string path, std::string body);
    bool start();
    void stop();

    uint16_t port() const { return m_port; }
    std::string url(const std::string& path) const;
    int hits() const { return m_hits; }
    void resetHits() { m_hits = 0; }

private:
    void acceptLoop();
    void serve(int socket);

    std::map<std::string, std::string> m_bodies;
    int m_listener { -1 };
    uint16_t m_port { 0 };
    std::atomic<bool> m_stopping { false };
    std::atomic<int> m_hits { 0 };
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
    std::vector<int> m_sockets;
};
