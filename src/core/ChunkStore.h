// Bytes that are written once and then stay where they are, in chunks that grow
// from a kilobyte (most results are small) to 2 MiB. Chunks of 2 MiB are asked of
// the kernel as huge pages: filling a large result in a fresh process otherwise
// pays a page fault for every 4 KiB, which costs more than the reading itself.
// The packed rows of result sets and grids live in it.
#pragma once

#include <cstddef>
#include <vector>

namespace temvora {

class ChunkStore {
public:
    ChunkStore() = default;
    ~ChunkStore();
    ChunkStore(const ChunkStore&) = delete;
    ChunkStore& operator=(const ChunkStore&) = delete;

    // A copy of n bytes that keeps its address for the store's lifetime.
    char* append(const char* bytes, size_t n);
    // Bytes held, used or not.
    size_t bytes() const;
    // Gives the unused end of the last huge-page chunk back to the kernel once no
    // more bytes are coming (a large result read to its end): a huge page is
    // resident whole, so a result ending early in its last chunk would otherwise
    // hold up to 2 MiB that no row uses. Bytes appended afterwards still fit.
    void releaseUnused();

private:
    struct Chunk {
        char* data = nullptr;
        size_t size = 0;
        bool mapped = false; // from mmap (huge pages) rather than malloc
    };
    void addChunk(size_t atLeast);
    std::vector<Chunk> chunks_;
    size_t used_ = 0; // bytes used of the last chunk
};

// Memory for large tables that grow while a result is read (the row tables of
// result sets and grids): from 2 MiB on it is mapped on huge pages, for the same
// reason as the chunks above.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* p, size_t bytes) noexcept;

template <class T>
struct LargeTableAllocator {
    using value_type = T;
    LargeTableAllocator() = default;
    template <class U>
    LargeTableAllocator(const LargeTableAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }
    friend bool operator==(const LargeTableAllocator&, const LargeTableAllocator&) { return true; }
};

} // namespace temvora
