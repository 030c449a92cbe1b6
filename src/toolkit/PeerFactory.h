#pragma once

// Whether the peer factory builds a native peer for the kind number: the canvas and the
// application frame now; the control kinds answer none until they have peers.
bool hasNativePeer(int kindNumber);
