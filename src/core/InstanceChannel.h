#pragma once

#include "core/UniqueFd.h"

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;

// The requests a second start hands to the running instance.
enum class InstanceRequest : int {
    Uninstall = 1416,
    Show = 1419,
};

// The running instance's end of the single-instance protocol: a Unix-domain socket served on the
// user-interface thread. Each connection carries one request code as decimal text; a peer of
// another user is refused. Nothing is answered.
class InstanceServer
{
public:
    using Handler = std::function<void(int code)>;

    InstanceServer(std::string socketPath, Handler handler);
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    // Replaces a stale socket (the caller owns the instance) and listens; false on failure.
    bool listen();
    void close();

private:
    struct Connection;

    void acceptConnections();
    void readFrom(Connection&);
    void drop(Connection&);

    std::string m_path;
    Handler m_handler;
    UniqueFd m_listener;
    // The socket file this server made: the next instance may already have put its own at
    // the path (this one released the instance before it closed), and that one stays.
    dev_t m_socketDevice { 0 };
    ino_t m_socketInode { 0 };
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

// A second start's side: connects, writes the code and closes, never waiting for an answer.
// False when no instance listens.
bool sendInstanceRequest(const std::string& socketPath, InstanceRequest request);
