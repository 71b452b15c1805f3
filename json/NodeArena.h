#pragma once
// NodeArena: the memory JSON values keep their shared parts in: the node of each string, array,
// dictionary and data, and the element buffers of small arrays and dictionaries. A document
// makes these by the hundred thousand and frees them all together; taking each from the general
// heap on its own cost more than reading the text, and scattered the tree over memory so that
// walking it (to write it, or to free it) waited on memory at every step. Here each thread cuts
// them one after the other out of blocks of its own, so a document's values sit together in the
// order they were made.
//
// A block counts what is still alive in it and is given back with the last of it, whichever
// thread frees that (values cross threads). Given-back blocks are kept for reuse up to a bound,
// beyond which they go back to the heap. The price: one small value kept alive keeps its whole
// block (kBlockSize bytes), and each thread holds the block it is filling.
//
// Any thread; allocate() uses the calling thread's block, deallocate() touches only the block of
// what it frees.

#include <cstddef>
#include <cstdint>
#include <new>

namespace json {

class NodeArena {
public:
    static constexpr std::size_t kBlockSize = 8 * 1024;
    // Everything is cut at this alignment (values hold pointers and doubles, nothing wider).
    static constexpr std::size_t kAlignment = 8;
    // Larger requests go to the general heap.
    static constexpr std::size_t kMaxArenaSize = 1024;

    // Memory for a node of `size` bytes (at most kMaxArenaSize). `offset` receives what
    // deallocate() needs to find the node's block. Throws std::bad_alloc when memory runs out.
    static void* allocate(std::size_t size, std::uint32_t& offset);
    // Gives back memory from allocate() with the offset it gave; its object's destructor has run.
    static void deallocate(void* memory, std::uint32_t offset) noexcept;

    // A buffer of `size` bytes, from a block when it is small enough, else from the heap. Its
    // block is found from a word kept before it.
    static void* allocateBuffer(std::size_t size);
    // REQUIRES: the pointer and size of an allocateBuffer().
    static void deallocateBuffer(void* buffer, std::size_t size) noexcept;
};

// The standard allocator interface over NodeArena buffers: the allocator of the element
// storage of JSONArray and JSONDictionary. Stateless; all instances are equal.
template <typename T>
class NodeAllocator {
public:
    using value_type = T;
    static_assert(alignof(T) <= NodeArena::kAlignment);

    NodeAllocator() noexcept = default;
    template <typename U>
    NodeAllocator(const NodeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(NodeArena::allocateBuffer(count * sizeof(T)));
    }
    void deallocate(T* buffer, std::size_t count) noexcept { NodeArena::deallocateBuffer(buffer, count * sizeof(T)); }

    template <typename U>
    bool operator==(const NodeAllocator<U>&) const noexcept {
        return true;
    }
};

} // namespace json
