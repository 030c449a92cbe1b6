#pragma once

#include "support/TemporaryFolder.h"

#include <string>
#include <sys/types.h>

// A D-Bus daemon of the test's own, listening on a socket in a temporary folder, with no
// service activation (no name starts anything) and every name free to own. Stopped with the
// object.
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // The bus's address for clients; empty when the daemon did not start.
    const std::string& address() const { return m_address; }

private:
    TemporaryFolder m_folder;
    pid_t m_daemon { -1 };
    std::string m_address;
};
