#pragma once

#include "toolkit/Peer.h"

#include <functional>

class Toolkit;

// What the Qt peers share: every command that touches a widget runs on the user-interface
// thread (directly there, else through a blocking send).
class QtPeer : public Peer
{
public:
    QtPeer(PeerKind, Toolkit&);

    bool handle(PeerCommand, const PeerArgs&) final;

protected:
    // The command on the user-interface thread.
    virtual bool handleHere(PeerCommand, const PeerArgs&) = 0;
    // Runs the work on the user-interface thread; false when it could not run.
    bool onUserInterfaceThread(const std::function<void()>&);

    Toolkit& m_toolkit;
};
