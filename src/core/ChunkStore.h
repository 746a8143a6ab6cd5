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

} // namespace temvora
