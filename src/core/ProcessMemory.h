// The process's own resident memory as Linux reports it (/proc/self/status), for
// the runs that measure the program from inside (its test drive, the benchmarks).
#pragma once

namespace temvora {

// A line of /proc/self/status in kB ("VmHWM:" the peak, "VmRSS:" now); 0 where
// the system gives none.
long long ProcessStatusKb(const char* key);
// Starts the peak (VmHWM) again from the resident memory of now.
void RestartPeakMemory();

} // namespace temvora
