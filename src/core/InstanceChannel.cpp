/*
 * Runs the single-instance channel over a Unix-domain socket. The running instance binds the
 * socket and accepts connections as its notifier fires. It refuses peers of another user, collects
 * each connection's bytes up to a newline or a size limit, and passes a valid decimal code to the
 * handler after dropping the connection. A second start only connects and writes the code with a
 * newline. On close, the socket file is removed only if it is still the one this server created.
 */
#include "core/InstanceChannel.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// This is both the read buffer size and the cap on collected text: 17 or more bytes without a
// newline end the connection.
constexpr size_t maximumRequestLength = 16;
// Connections accepted beyond this count are closed at once, because their UniqueFd goes out of
// scope at the continue.
constexpr size_t maximumConnections = 16;

bool socketAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // The path and its terminating NUL must both fit in sun_path, so an empty path, or one as long
    // as sun_path, is refused.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}

// Holds one accepted client. Its bytes build up in received across several notifier signals until
// the request is complete.
struct InstanceServer::Connection
{
    UniqueFd fd;
    std::string received;
    std::unique_ptr<QSocketNotifier> notifier;
};

InstanceServer::InstanceServer(std::string socketPath, Handler handler)
    : m_path(std::move(socketPath))
    , m_handler(std::move(handler))
{ }

InstanceServer::~InstanceServer()
{
    close();
}

bool InstanceServer::listen()
{
    sockaddr_un address;
    if (!socketAddress(m_path, address))
        return false;
    // The socket is non-blocking so the accept loop ends when the queue is empty, and
    // close-on-exec so spawned programs do not inherit it.
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd)
        return false;
    // The caller owns the instance, so a socket left at the path belongs to an ended run.
    ::unlink(m_path.c_str());
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return false;
    ::chmod(m_path.c_str(), 0600);
    struct stat made {};
    // The device and inode are recorded here so that close can tell this file apart from a socket
    // a later instance has bound at the same path.
    if (::lstat(m_path.c_str(), &made) != 0)
        return false;
    m_socketDevice = made.st_dev;
    m_socketInode = made.st_ino;
    if (::listen(fd.get(), 8) != 0)
        return false;
    m_listener = std::move(fd);
    m_notifier = std::make_unique<QSocketNotifier>(m_listener.get(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { acceptConnections(); });
    return true;
}

void InstanceServer::close()
{
    m_connections.clear();
    m_notifier.reset();
    if (m_listener) {
        m_listener.reset();
        struct stat now {};
        if (::lstat(m_path.c_str(), &now) == 0 && now.st_dev == m_socketDevice && now.st_ino == m_socketInode)
            ::unlink(m_path.c_str());
    }
}

void InstanceServer::acceptConnections()
{
    for (;;) {
        // Accepting continues until accept4 fails, which drains every pending connection in one
        // notifier signal.
        UniqueFd fd(::accept4(m_listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd)
            return;
        ucred peer {};
        socklen_t length = sizeof peer;
        // SO_PEERCRED gives the connecting process's user id. On a mismatch the fd closes as it
        // leaves scope.
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid())
            continue; // another user's request is refused
        if (m_connections.size() >= maximumConnections)
            continue;
        auto connection = std::make_unique<Connection>();
        connection->fd = std::move(fd);
        Connection* raw = connection.get();
        connection->notifier = std::make_unique<QSocketNotifier>(raw->fd.get(), QSocketNotifier::Read);
        // The raw pointer stays valid while the connection is in m_connections; drop disables this
        // notifier before erasing the connection.
        QObject::connect(raw->notifier.get(), &QSocketNotifier::activated, [this, raw] { readFrom(*raw); });
        m_connections.push_back(std::move(connection));
        // Data may already be waiting, and it would not raise a new signal, so it is read at once.
        readFrom(*raw);
    }
}

void InstanceServer::readFrom(Connection& connection)
{
    char bytes[maximumRequestLength];
    for (;;) {
        ssize_t got = ::read(connection.fd.get(), bytes, sizeof bytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // more may come
        if (got > 0) {
            connection.received.append(bytes, static_cast<size_t>(got));
            // For example, "1419\n" breaks at the newline, while 20 bytes with no newline break
            // once the size passes 16.
            if (connection.received.size() <= maximumRequestLength
                && connection.received.find('\n') == std::string::npos)
                continue;
        }
        break;
    }
    // A newline, the end of the stream, an error or too much text ends the connection.
    std::string request = connection.received.substr(0, connection.received.find('\n'));
    // Allowing at most six digits keeps stoi from overflowing. A stream that ends with "1419" and
    // no newline still yields 1419, while "14a9" or empty text never reaches the handler.
    bool wellFormed = !request.empty() && request.size() <= 6
        && request.find_first_not_of("0123456789") == std::string::npos;
    int code = wellFormed ? std::stoi(request) : 0;
    // drop destroys the connection, so the code is taken out first and the connection is not
    // touched afterwards.
    drop(connection);
    if (wellFormed && m_handler)
        m_handler(code);
}

void InstanceServer::drop(Connection& connection)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->get() == &connection) {
            // The notifier may be the one whose signal runs now: delete it later.
            (*it)->notifier->setEnabled(false);
            (*it)->notifier.release()->deleteLater();
            m_connections.erase(it);
            return;
        }
    }
}

bool sendInstanceRequest(const std::string& socketPath, InstanceRequest request)
{
    sockaddr_un address;
    if (!socketAddress(socketPath, address))
        return false;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return false;
    // For example, Show is sent as "1419\n". MSG_NOSIGNAL turns a closed peer into a failed send
    // instead of SIGPIPE.
    std::string text = std::to_string(static_cast<int>(request)) + "\n";
    return ::send(fd.get(), text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}
