// The write-once byte store: bytes keep their place and content, and a store
// whose last huge-page chunk is only partly used gives the rest back.
#include "core/ChunkStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace temvora;

namespace {

constexpr size_t kHuge = size_t(1) << 21;

std::string block(size_t n, int seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char('a' + (i * 7 + size_t(seed)) % 26);
    return s;
}

// The pages of [from, to) that are resident.
size_t residentPages(const char* from, const char* to)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> flags((size_t(to - from) + page - 1) / page);
    if (mincore(const_cast<char*>(from), size_t(to - from), flags.data()) != 0)
        return size_t(-1);
    size_t n = 0;
    for (unsigned char f : flags)
        n += f & 1;
    return n;
}

} // namespace

TEST(ChunkStore, TheUnusedEndOfTheLastChunkIsGivenBackAndTheBytesStay)
{
    ChunkStore store;
    // Rows of 100 bytes until the store is well into a huge-page chunk, then a
    // little more: most of that chunk stays unused.
    std::vector<std::pair<const char*, std::string>> kept;
    size_t total = 0;
    for (int i = 0; total < 3 * kHuge + 100000; ++i) {
        const std::string bytes = block(100, i);
        kept.emplace_back(store.append(bytes.data(), bytes.size()), bytes);
        total += bytes.size();
    }
    const char* lastEnd = kept.back().first + kept.back().second.size();
    const char* chunkBegin = reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(kept.back().first) & ~(kHuge - 1));
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const char* unusedFrom =
        reinterpret_cast<const char*>((reinterpret_cast<uintptr_t>(lastEnd) + page - 1) & ~(uintptr_t(page) - 1));

    store.releaseUnused();
    EXPECT_EQ(residentPages(unusedFrom, chunkBegin + kHuge), 0u);

    // Bytes written after the release still land, and nothing written before moved or changed.
    for (int i = 0; i < 200; ++i) {
        const std::string bytes = block(1000, 1000 + i);
        kept.emplace_back(store.append(bytes.data(), bytes.size()), bytes);
    }
    for (const auto& [at, bytes] : kept)
        ASSERT_EQ(std::string(at, bytes.size()), bytes);
}
