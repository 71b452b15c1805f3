#include "json/NodeArena.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace json {

namespace {

// A block's header; its nodes follow.
//
// `live` is biased while a thread fills the block: it starts at kFilling, each node freed takes
// one off, and the filling thread, when it moves on, takes off kFilling less the number of nodes
// it cut. So the count cannot reach zero while nodes may still be cut, and the filling thread
// counts its nodes without an atomic operation each.
struct alignas(NodeArena::kAlignment) Block {
    static constexpr std::int64_t kFilling = std::int64_t{1} << 40;
    std::atomic<std::int64_t> live{kFilling};
};

constexpr std::size_t kHeaderSize = sizeof(Block);
static_assert(kHeaderSize % NodeArena::kAlignment == 0);

void releaseNodes(Block* block, std::int64_t count) noexcept {
    if (block->live.fetch_sub(count, std::memory_order_acq_rel) == count) {
        block->~Block();
        std::free(block);
    }
}

// The calling thread's block being filled. Trivially destructible, so that it can still be
// read after the thread's destructors ran (see Retirement).
struct Filling {
    Block* block;
    char* cursor;
    char* limit;
    std::int64_t cut;  // nodes cut from `block`
    bool retired;      // the thread is ending: each node gets a block of its own
};
thread_local Filling filling{};

// Gives back the thread's share of its last block when the thread ends.
struct Retirement {
    bool registered = false;
    ~Retirement() {
        if (filling.block) releaseNodes(filling.block, Block::kFilling - filling.cut);
        filling = Filling{nullptr, nullptr, nullptr, 0, true};
    }
};
thread_local Retirement retirement;

Block* newBlock(std::size_t size) {
    void* memory = std::malloc(size);
    if (!memory) throw std::bad_alloc();
    return new (memory) Block;
}

} // namespace

void* NodeArena::allocate(std::size_t size, std::uint32_t& offset) {
    size = (size + kAlignment - 1) & ~(kAlignment - 1);
    Filling& f = filling;
    if (static_cast<std::size_t>(f.limit - f.cursor) < size) {
        if (f.retired) {
            // Late in the thread's life: a block for this node alone.
            Block* alone = newBlock(kHeaderSize + size);
            alone->live.store(1, std::memory_order_relaxed);
            offset = kHeaderSize;
            return reinterpret_cast<char*>(alone) + kHeaderSize;
        }
        retirement.registered = true;  // the thread's first block: have it retired at the end
        Block* next = newBlock(kBlockSize);
        if (f.block) releaseNodes(f.block, Block::kFilling - f.cut);
        f.block = next;
        f.cursor = reinterpret_cast<char*>(next) + kHeaderSize;
        f.limit = reinterpret_cast<char*>(next) + kBlockSize;
        f.cut = 0;
    }
    void* node = f.cursor;
    offset = static_cast<std::uint32_t>(f.cursor - reinterpret_cast<char*>(f.block));
    f.cursor += size;
    ++f.cut;
    return node;
}

void NodeArena::deallocate(void* node, std::uint32_t offset) noexcept {
    releaseNodes(reinterpret_cast<Block*>(static_cast<char*>(node) - offset), 1);
}

} // namespace json
