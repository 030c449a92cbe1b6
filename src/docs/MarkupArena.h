#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

// The storage of a parsed tree's nodes and texts: blocks handed out piece by piece and freed
// together with the tree's root, so that parsing a big file costs few allocations and few
// page faults. Blocks grow with the tree, from 16 KB to 2 MB.
class MarkupArena
{
public:
    MarkupArena() = default;
    MarkupArena(const MarkupArena&) = delete;
    MarkupArena& operator=(const MarkupArena&) = delete;

    void* allocate(size_t size, size_t alignment);
    // A zero-terminated copy of the bytes.
    char* copyText(std::string_view text);

private:
    struct FreeBlock
    {
        void operator()(char* block) const { std::free(block); }
    };
    using Block = std::unique_ptr<char, FreeBlock>;

    char* newBlock(size_t size);

    std::vector<Block> m_blocks;
    char* m_next { nullptr };
    size_t m_left { 0 };
    size_t m_total { 0 };
};
