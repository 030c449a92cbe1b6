#include "markup/MarkupArena.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace {

constexpr size_t smallestBlock = 16 * 1024;
constexpr size_t largestBlock = 2 * 1024 * 1024;

// Alignments are powers of two.
size_t paddingFor(const char* place, size_t alignment)
{
    return (0 - reinterpret_cast<uintptr_t>(place)) & (alignment - 1);
}

}

char* MarkupArena::newBlock(size_t size)
{
    char* block = nullptr;
    if (size >= largestBlock && size % largestBlock == 0) {
        // Whole huge pages where the system offers them: one fault instead of 512.
        block = static_cast<char*>(std::aligned_alloc(largestBlock, size));
        if (block)
            ::madvise(block, size, MADV_HUGEPAGE);
    } else {
        block = static_cast<char*>(std::malloc(size));
    }
    if (!block)
        throw std::bad_alloc();
    m_blocks.emplace_back(block);
    m_total += size;
    return block;
}

void* MarkupArena::allocate(size_t size, size_t alignment)
{
    size_t padding = m_next ? paddingFor(m_next, alignment) : 0;
    if (!m_next || padding + size > m_left) {
        size_t blockSize = std::clamp(m_total, smallestBlock, largestBlock);
        if (size + alignment > blockSize / 4) {
            // A large piece gets a block of its own; the current block stays in use.
            char* block = newBlock(size + alignment);
            return block + paddingFor(block, alignment);
        }
        m_next = newBlock(blockSize);
        m_left = blockSize;
        padding = paddingFor(m_next, alignment);
    }
    char* piece = m_next + padding;
    m_next = piece + size;
    m_left -= padding + size;
    // Pieces are handed out in order: the lines a few pieces on are fetched for writing early
    // (through an integer, as they may lie past the block; a prefetch never faults).
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(m_next) + 1024), 1);
    return piece;
}
