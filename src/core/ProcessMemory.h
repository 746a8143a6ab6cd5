// The process's own resident memory as Linux reports it (/proc/self/status), for
// the runs that measure the program from inside (its test drive, the benchmarks).
#pragma once

#include <atomic>
#include <thread>

namespace temvora {

// A line of /proc/self/status in kB ("VmHWM:" the peak, "VmRSS:" now); 0 where
// the system gives none.
long long ProcessStatusKb(const char* key);
// Starts the peak (VmHWM) again from the resident memory of now.
void RestartPeakMemory();
// The resident memory no file backs now (anonymous pages), in kB.
long long AnonymousResidentKb();

// The peak of the resident memory no file backs while a piece of work runs:
// the system keeps a peak of the whole resident memory only (file pages, such
// as a font's read in to draw, included), so a thread of its own samples the
// anonymous part every millisecond from start() to stop().
class AnonymousPeakSampler {
public:
    AnonymousPeakSampler() = default;
    AnonymousPeakSampler(const AnonymousPeakSampler&) = delete;
    AnonymousPeakSampler& operator=(const AnonymousPeakSampler&) = delete;
    ~AnonymousPeakSampler() { stop(); }

    void start();
    // Stops sampling (a last sample taken) and returns the peak in kB.
    long long stop();
    long long peakKb() const { return peak_.load(); }

private:
    std::atomic<bool> running_{false};
    std::atomic<long long> peak_{0};
    std::thread thread_;
};

} // namespace temvora
