#include "json/NodeArena.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace json {

namespace {

// A block's header; what is cut from it follows.
//
// `live` is biased while a thread fills the block: it starts at kFilling, each piece given back
// takes one off, and the filling thread, when it moves on, takes off kFilling less the number of
// pieces it cut. So the count cannot reach zero while pieces may still be cut, and the filling
// thread counts its pieces without an atomic operation each.
struct Block {
    static constexpr std::int64_t kFilling = std::int64_t{1} << 40;
    std::atomic<std::int64_t> live{kFilling};
    Block* next = nullptr;  // in the pool of blocks for reuse
};

constexpr std::size_t kHeaderSize = (sizeof(Block) + NodeArena::kAlignment - 1) & ~(NodeArena::kAlignment - 1);
// What a buffer keeps before itself: its offset in its block.
constexpr std::size_t kBufferPrefix = NodeArena::kAlignment;
static_assert(kHeaderSize + NodeArena::kMaxArenaSize + kBufferPrefix <= NodeArena::kBlockSize);

// Blocks given back, for reuse: a document is freed and the next one read, block for block. At
// most kKept are kept; a larger document's blocks go back to the heap. Never destroyed, so that
// a thread ending after the program's statics are gone can still give blocks back.
class BlockPool {
public:
    static constexpr std::size_t kKept = 512;  // 4 MB

    static BlockPool& shared() {
        static BlockPool* pool = new BlockPool;
        return *pool;
    }

    Block* take() {
        {
            std::lock_guard lock(mutex_);
            if (Block* block = free_) {
                free_ = block->next;
                --count_;
                block->live.store(Block::kFilling, std::memory_order_relaxed);
                return block;
            }
        }
        void* memory = std::malloc(NodeArena::kBlockSize);
        if (!memory) throw std::bad_alloc();
        return new (memory) Block;
    }

    void give(Block* block) noexcept {
        {
            std::lock_guard lock(mutex_);
            if (count_ < kKept) {
                block->next = free_;
                free_ = block;
                ++count_;
                return;
            }
        }
        block->~Block();
        std::free(block);
    }

private:
    std::mutex mutex_;
    Block* free_ = nullptr;
    std::size_t count_ = 0;
};

void releasePieces(Block* block, std::int64_t count) noexcept {
    if (block->live.fetch_sub(count, std::memory_order_acq_rel) == count) BlockPool::shared().give(block);
}

// The calling thread's block being filled. Trivially destructible, so that it can still be
// read after the thread's destructors ran (see Retirement).
struct Filling {
    Block* block;
    char* cursor;
    char* limit;
    std::int64_t cut;  // pieces cut from `block`
    bool retired;      // the thread is ending: each piece gets a block of its own
};
thread_local Filling filling{};

// Pieces the calling thread freed from one block and has not yet taken off its count. A tree
// is freed in about the order it was made, so most pieces freed in a row share a block: they
// are counted here and taken off in one atomic step when the thread frees from another block.
// Until then the block cannot go back, which costs at most one block per thread.
struct Freeing {
    Block* block;
    std::int64_t count;
};
thread_local Freeing freeing{};

// Gives back the thread's share of its last blocks when the thread ends.
struct Retirement {
    bool registered = false;
    ~Retirement() {
        if (freeing.block) releasePieces(freeing.block, freeing.count);
        freeing = Freeing{nullptr, 0};
        if (filling.block) releasePieces(filling.block, Block::kFilling - filling.cut);
        filling = Filling{nullptr, nullptr, nullptr, 0, true};
    }
};
thread_local Retirement retirement;

} // namespace

void* NodeArena::allocate(std::size_t size, std::uint32_t& offset) {
    size = (size + kAlignment - 1) & ~(kAlignment - 1);
    Filling& f = filling;
    if (static_cast<std::size_t>(f.limit - f.cursor) < size) {
        if (f.retired) {
            // Late in the thread's life: a block for this piece alone. Full-sized all the same:
            // once the piece is freed the block goes to the pool like any other.
            void* memory = std::malloc(kBlockSize);
            if (!memory) throw std::bad_alloc();
            Block* alone = new (memory) Block;
            alone->live.store(1, std::memory_order_relaxed);
            offset = kHeaderSize;
            return static_cast<char*>(memory) + kHeaderSize;
        }
        retirement.registered = true;  // the thread's first block: have it retired at the end
        Block* next = BlockPool::shared().take();
        if (f.block) releasePieces(f.block, Block::kFilling - f.cut);
        f.block = next;
        f.cursor = reinterpret_cast<char*>(next) + kHeaderSize;
        f.limit = reinterpret_cast<char*>(next) + kBlockSize;
        f.cut = 0;
    }
    void* piece = f.cursor;
    offset = static_cast<std::uint32_t>(f.cursor - reinterpret_cast<char*>(f.block));
    f.cursor += size;
    ++f.cut;
    return piece;
}

void NodeArena::deallocate(void* memory, std::uint32_t offset) noexcept {
    Block* const block = reinterpret_cast<Block*>(static_cast<char*>(memory) - offset);
    Freeing& f = freeing;
    if (f.block == block) {
        ++f.count;
        return;
    }
    if (filling.retired) {  // the thread is ending: nothing may be left pending
        releasePieces(block, 1);
        return;
    }
    retirement.registered = true;  // have what is pending given back when the thread ends
    if (f.block) releasePieces(f.block, f.count);
    f.block = block;
    f.count = 1;
}

void* NodeArena::allocateBuffer(std::size_t size) {
    if (size > kMaxArenaSize) return ::operator new(size);
    std::uint32_t offset = 0;
    char* piece = static_cast<char*>(allocate(size + kBufferPrefix, offset));
    *reinterpret_cast<std::uint32_t*>(piece) = offset;
    return piece + kBufferPrefix;
}

void NodeArena::deallocateBuffer(void* buffer, std::size_t size) noexcept {
    if (size > kMaxArenaSize) {
        ::operator delete(buffer); // unsized: clang builds without -fsized-deallocation too
        return;
    }
    char* piece = static_cast<char*>(buffer) - kBufferPrefix;
    deallocate(piece, *reinterpret_cast<const std::uint32_t*>(piece));
}

} // namespace json
