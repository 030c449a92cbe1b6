#pragma once

#include <atomic>

// The process-wide flags of the start and quit sequence, written by one thread and polled by
// others. Everything else a part needs is handed to it by whoever builds it (see Lifecycle and
// the start steps in app).
namespace Process {

inline std::atomic<bool> closing { false };
inline std::atomic<bool> shuttingDown { false };
inline std::atomic<bool> uninstalling { false };
inline std::atomic<bool> developer { false };

// Lowers every flag; for tests that run several starts or quits in one process.
void resetForTests();

}
