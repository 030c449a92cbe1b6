#pragma once

#include <cstdint>

// The most memory one Tesk's script may hold: its engine heap together with the memory its
// strings and array buffers keep outside that heap (which the heap cap alone does not see). A
// script past it fails with the engine's out-of-memory error, as a full heap does, so that one
// Tesk cannot take the memory of the whole process. Each context is given its bound with its
// ScriptServices; tests give a lower one.
class ScriptMemoryBound
{
public:
    static constexpr uint64_t defaultBytes = 256ull * 1024 * 1024;

    constexpr ScriptMemoryBound() = default;
    constexpr explicit ScriptMemoryBound(uint64_t bytes)
        : m_bytes(bytes)
    { }

    constexpr uint64_t bytes() const { return m_bytes; }

private:
    uint64_t m_bytes { defaultBytes };
};
