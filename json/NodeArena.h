#pragma once
// NodeArena: the memory JSONValue keeps its shared nodes (strings, arrays, dictionaries, data)
// in. A document makes one node per value and frees them all together; taking each from the
// general heap on its own costs more than reading the text, and scatters a tree that is then
// walked in order. Here each thread cuts its nodes one after the other out of blocks of its
// own, so a document's nodes sit together in the order they were made.
//
// A block counts the nodes still alive in it and goes back to the heap with the last of them,
// whichever thread frees it (values cross threads). The price: one node kept alive keeps its
// whole block (kBlockSize bytes), and each thread holds the block it is filling.
//
// Any thread; allocate() uses the calling thread's block, deallocate() touches only the node's.

#include <cstddef>
#include <cstdint>

namespace json {

class NodeArena {
public:
    static constexpr std::size_t kBlockSize = 1000;
    // Nodes are cut at this alignment; larger requests than kMaxNodeSize are not allowed.
    static constexpr std::size_t kAlignment = alignof(std::max_align_t);
    static constexpr std::size_t kMaxNodeSize = 256;

    // Memory for a node of `size` bytes. `offset` receives what deallocate() needs to find the
    // node's block. Throws std::bad_alloc when the heap has none.
    static void* allocate(std::size_t size, std::uint32_t& offset);
    // Gives back a node from allocate() with the offset it gave; the node's destructor has run.
    static void deallocate(void* node, std::uint32_t offset) noexcept;
};

} // namespace json
