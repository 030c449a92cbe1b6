#pragma once

#include "text/TextBuffer.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

// The storage of a parsed tree, freed together with the tree's root: the parsed buffer, in which
// the texts lie, and the nodes in blocks handed out piece by piece, so that parsing a big file
// costs few allocations and few page faults. Blocks grow with the tree, from 16 KB to 2 MB.
class MarkupArena
{
public:
    MarkupArena() = default;
    MarkupArena(const MarkupArena&) = delete;
    MarkupArena& operator=(const MarkupArena&) = delete;

    void* allocate(size_t size, size_t alignment);
    // Keeps the buffer the tree's texts lie in.
    void keepTexts(TextBuffer texts) { m_texts = std::move(texts); }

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
    TextBuffer m_texts;
};
