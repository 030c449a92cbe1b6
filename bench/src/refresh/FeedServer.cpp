/*
 * Serves fixed response bodies by request path over HTTP/1.1 on a loopback port that the kernel
 * chooses. Bodies are registered with add before start, because connection threads look them up
 * without the mutex. start opens the listener and runs acceptLoop on its own thread, which hands
 * each connection to a new thread running serve; the open sockets and their threads are kept in
 * lists guarded by m_mutex. stop, which the destructor also runs, first stops accepting, then
 * shuts down the remaining connections and joins their threads.
 */
#include "FeedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

FeedServer::FeedServer() = default;

FeedServer::~FeedServer()
{
    stop();
}

void FeedServer::add(std::string path, std::string body)
{
    // A second add for the same path replaces the earlier body.
    m_bodies[std::move(path)] = std::move(body);
}

bool FeedServer::start()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    int one = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 256) != 0)
        return false;
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // The thread uses this object, so it must be joined before destruction; stop does that.
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void FeedServer::stop()
{
    // exchange returns the old flag, so only the first call goes on and any later call, such as
    // the destructor's, returns at once.
    if (m_stopping.exchange(true))
        return;
    // Shutting down the listener makes a blocked accept4 fail, so acceptLoop sees m_stopping and
    // returns. The descriptor is closed only after the join, so the accept thread never uses a
    // closed descriptor.
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    if (m_listener >= 0)
        ::close(m_listener);
    // The threads are swapped out under the lock and joined outside it, because each serve thread
    // takes m_mutex to remove its socket before it ends.
    std::vector<std::thread> threads;
    {
        std::lock_guard guard(m_mutex);
        // Shutting a socket down wakes a serve thread blocked in recv, which then reads 0 and ends
        // its loop.
        for (int socket : m_sockets)
            ::shutdown(socket, SHUT_RDWR);
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads)
        thread.join();
}

std::string FeedServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void FeedServer::acceptLoop()
{
    while (!m_stopping) {
        int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            if (m_stopping)
                return;
            continue;
        }
        int one = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // No thread is added after stop swaps the list out, because stop has already joined this
        // loop by then.
        std::lock_guard guard(m_mutex);
        m_sockets.push_back(socket);
        m_threads.emplace_back([this, socket] { serve(socket); });
    }
}

namespace {

bool sendAll(int socket, const char* bytes, size_t length)
{
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. Partial
        // sends are continued from where they stopped.
        ssize_t sent = ::send(socket, bytes, length, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        length -= size_t(sent);
    }
    return true;
}

std::string lowered(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}

void FeedServer::serve(int socket)
{
    std::string pending;
    char buffer[16384];
    bool open = true;
    while (open && !m_stopping) {
        size_t headEnd;
        // Reads until a blank line ends the head. Any bytes past it, such as a pipelined next
        // request, stay in pending for the next turn.
        while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
            ssize_t received = ::recv(socket, buffer, sizeof buffer, 0);
            if (received <= 0) {
                open = false;
                break;
            }
            pending.append(buffer, size_t(received));
        }
        if (!open)
            break;
        std::string head = pending.substr(0, headEnd);
        pending.erase(0, headEnd + 4);
        // GET requests carry no body; a POST's body is skipped by its length.
        std::string lower = lowered(head);
        // The search starts with \r\n so that the request line never matches, and 17 is the length
        // of that key; strtoul skips the spaces after the colon.
        if (size_t at = lower.find("\r\ncontent-length:"); at != std::string::npos) {
            size_t length = std::strtoul(lower.c_str() + at + 17, nullptr, 10);
            while (pending.size() < length) {
                ssize_t received = ::recv(socket, buffer, sizeof buffer, 0);
                if (received <= 0)
                    break;
                pending.append(buffer, size_t(received));
            }
            // min covers a peer that closes before the whole body has arrived.
            pending.erase(0, std::min(length, pending.size()));
        }
        size_t firstSpace = head.find(' ');
        size_t secondSpace = head.find(' ', firstSpace + 1);
        std::string target = firstSpace == std::string::npos
            ? ""
            : head.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        if (target.rfind("http://", 0) == 0) {
            size_t slash = target.find('/', 7);
            target = slash == std::string::npos ? "/" : target.substr(slash);
        }
        bool http10 = head.find("HTTP/1.0") != std::string::npos;
        // The connection closes when the client asks for it, or for HTTP/1.0 unless keep-alive is
        // requested, since 1.0 closes by default.
        bool close = lower.find("\r\nconnection: close") != std::string::npos
            || (http10 && lower.find("\r\nconnection: keep-alive") == std::string::npos);
        auto found = m_bodies.find(target);
        std::string response;
        if (found != m_bodies.end()) {
            response = "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: "
                + std::to_string(found->second.size()) + (close ? "\r\nConnection: close" : "") + "\r\n\r\n";
            response += found->second;
        } else {
            response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0"
                + std::string(close ? "\r\nConnection: close" : "") + "\r\n\r\n";
        }
        // Counts every answered request, 404s included.
        ++m_hits;
        if (!sendAll(socket, response.data(), response.size()))
            break;
        if (close)
            break;
    }
    ::shutdown(socket, SHUT_RDWR);
    // The socket is removed under the lock before it is closed, so stop never shuts down a
    // descriptor that has already been closed.
    std::lock_guard guard(m_mutex);
    m_sockets.erase(std::remove(m_sockets.begin(), m_sockets.end(), socket), m_sockets.end());
    ::close(socket);
}
