// The anonymous memory's peak while work runs: memory the work takes and gives
// back before it ends shows in the peak, not in what is left afterwards.
#include "core/ProcessMemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sys/mman.h>
#include <thread>

using namespace temvora;

TEST(AnonymousPeakSampler, APassingAllocationShowsInThePeakAndNotAfterIt)
{
    constexpr size_t kBytes = size_t(64) << 20;
    constexpr long long kKb = static_cast<long long>(kBytes / 1024);
    AnonymousPeakSampler sampler;
    sampler.start();
    const long long before = AnonymousResidentKb();
    void* block = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    std::memset(block, 1, kBytes);
    // Held until the sampler has seen it (a few milliseconds), five seconds at most.
    for (int i = 0; i < 5000 && sampler.peakKb() < before + kKb * 9 / 10; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    munmap(block, kBytes);
    const long long after = AnonymousResidentKb();
    const long long peak = sampler.stop();
    EXPECT_GE(peak, before + kKb * 9 / 10);
    EXPECT_LT(after, peak - kKb / 2);
    // Stopped, it samples no more: the peak stays what it was.
    EXPECT_EQ(sampler.peakKb(), peak);
}
