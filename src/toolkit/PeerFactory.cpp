/*
 * Names the peer kinds that get a native peer: the canvas and the application frame.
 */
#include "toolkit/PeerFactory.h"

#include "toolkit/ToolkitEvents.h"

bool hasNativePeer(int kindNumber)
{
    return kindNumber == static_cast<int>(PeerKind::Canvas)
        || kindNumber == static_cast<int>(PeerKind::AppFrame);
}
