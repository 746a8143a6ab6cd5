// Write-once byte chunks, the larger ones on huge pages.
#include "core/ChunkStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace temvora {

namespace {

constexpr size_t kFirstChunk = size_t(1) << 10;
constexpr size_t kHugePage = size_t(1) << 21;

// size bytes (a multiple of the huge page), aligned to a huge page so that the
// kernel can back them with huge pages; nullptr when the mapping fails.
char* mapHuge(size_t size)
{
    void* p = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    char* base = static_cast<char*>(p);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(base) + kHugePage - 1) & ~(kHugePage - 1));
    if (aligned > base)
        munmap(base, size_t(aligned - base));
    char* end = aligned + size;
    if (end < base + size + kHugePage)
        munmap(end, size_t(base + size + kHugePage - end));
#ifdef MADV_HUGEPAGE
    madvise(aligned, size, MADV_HUGEPAGE);
#endif
    return aligned;
}

size_t hugeSize(size_t bytes)
{
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

} // namespace

ChunkStore::~ChunkStore()
{
    for (const Chunk& c : chunks_) {
        if (c.mapped)
            munmap(c.data, c.size);
        else
            std::free(c.data);
    }
}

char* ChunkStore::append(const char* bytes, size_t n)
{
    if (chunks_.empty() || chunks_.back().size - used_ < n)
        addChunk(n);
    char* at = chunks_.back().data + used_;
    if (n > 0)
        std::memcpy(at, bytes, n);
    used_ += n;
    return at;
}

size_t ChunkStore::bytes() const
{
    size_t n = chunks_.capacity() * sizeof(Chunk);
    for (const Chunk& c : chunks_)
        n += c.size;
    return n;
}

void ChunkStore::releaseUnused()
{
    if (chunks_.empty() || !chunks_.back().mapped)
        return;
    const Chunk& last = chunks_.back();
    constexpr size_t kPage = 4096;
    const size_t keep = (used_ + kPage - 1) & ~(kPage - 1);
    if (keep >= last.size)
        return;
#ifdef MADV_NOHUGEPAGE
    // Split into small pages first, and kept so: the kernel's background merging
    // would otherwise make the chunk one huge page again, resident whole.
    madvise(last.data, last.size, MADV_NOHUGEPAGE);
#endif
    madvise(last.data + keep, last.size - keep, MADV_DONTNEED);
}

void ChunkStore::addChunk(size_t atLeast)
{
    size_t size = chunks_.empty() ? kFirstChunk : std::min(2 * chunks_.back().size, kHugePage);
    Chunk c;
    if (size == kHugePage && atLeast <= size)
        c.data = mapHuge(kHugePage);
    if (c.data) {
        c.mapped = true;
    } else {
        size = std::max(size, atLeast);
        c.data = static_cast<char*>(std::malloc(size));
        if (!c.data)
            throw std::bad_alloc();
    }
    c.size = size;
    chunks_.push_back(c);
    used_ = 0;
}

void* AllocateLarge(size_t bytes)
{
    if (bytes < kHugePage)
        return ::operator new(bytes);
    if (char* p = mapHuge(hugeSize(bytes)))
        return p;
    throw std::bad_alloc();
}

void FreeLarge(void* p, size_t bytes) noexcept
{
    if (bytes < kHugePage)
        ::operator delete(p);
    else
        munmap(p, hugeSize(bytes));
}

} // namespace temvora
