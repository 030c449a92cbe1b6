#pragma once

#include <atomic>
#include <cstdint>

// The most memory one Tesk's script may hold: its engine heap together with the memory its
// strings and array buffers keep outside that heap (which the heap cap alone does not see). A
// script past it fails with the engine's out-of-memory error, as a full heap does, so that one
// Tesk cannot take the memory of the whole process. Process-wide; tests lower it.
class ScriptMemoryBound
{
public:
    static constexpr uint64_t defaultBytes = 256ull * 1024 * 1024;

    static uint64_t bytes() { return s_bytes; }
    static void setBytes(uint64_t bytes) { s_bytes = bytes; }

private:
    static inline std::atomic<uint64_t> s_bytes { defaultBytes };
};
