/*
 * Runs each peer command on the user-interface thread and passes back handleHere's answer, or
 * false when the work could not run there.
 */
#include "toolkit/qt/QtPeer.h"

#include "toolkit/Toolkit.h"

QtPeer::QtPeer(PeerKind kind, Toolkit& toolkit)
    : Peer(kind)
    , m_toolkit(toolkit)
{ }

bool QtPeer::handle(PeerCommand command, const PeerArgs& args)
{
    // Attach only records the component, on the calling thread.
    if (command == PeerCommand::Attach) {
        m_component = args.component;
        return true;
    }
    bool answer = true;
    if (!onUserInterfaceThread([&] { answer = handleHere(command, args); }))
        return false;
    return answer;
}

bool QtPeer::onUserInterfaceThread(const std::function<void()>& work)
{
    if (m_toolkit.isUserInterfaceThread()) {
        work();
        return true;
    }
    return m_toolkit.send(work);
}
