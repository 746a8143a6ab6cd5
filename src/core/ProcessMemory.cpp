// The process's resident memory (ProcessMemory.h).
#include "core/ProcessMemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace temvora {

// Reads the process's memory figures from /proc/self and follows the peak of the anonymous part. A
// single reading and the sampling thread share one parser of statm, so their figures compare. The
// thread and its owner meet only in the atomics running_ and peak_; a figure that cannot be read
// counts as 0.
long long ProcessStatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray k(key);
    // With "VmRSS:" the line "VmRSS:   1234 kB" gives 1234.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(k))
            return line.mid(k.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void RestartPeakMemory()
{
    // "5" resets the peak to the current resident size (Linux 4.0 on).
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

namespace {

// Resident pages less those a file or shared memory backs, from /proc/self/statm
// (read again from its start on the descriptor given): the anonymous pages.
long long anonymousKb(int fd)
{
    char text[256];
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    long long size = 0, resident = 0, shared = 0;
    if (std::sscanf(text, "%lld %lld %lld", &size, &resident, &shared) != 3)
        return 0;
    // Pages to kB: with 4096-byte pages, 5000 resident and 2000 shared give 3000 * 4 = 12000.
    return (resident - shared) * (::sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

long long AnonymousResidentKb()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const long long kb = anonymousKb(fd);
    ::close(fd);
    return kb;
}

void AnonymousPeakSampler::start()
{
    // Assigning to a thread still joinable would terminate the program.
    stop();
    peak_ = AnonymousResidentKb();
    // Set before the thread exists, or its loop could end at once.
    running_ = true;
    thread_ = std::thread([this] {
        const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        while (running_.load()) {
            const long long now = anonymousKb(fd);
            if (now > peak_.load())
                peak_ = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::close(fd);
    });
}

long long AnonymousPeakSampler::stop()
{
    if (thread_.joinable()) {
        running_ = false;
        thread_.join();
        // Taken after the join, so no other thread writes peak_ between the comparison and the
        // store.
        const long long now = AnonymousResidentKb();
        if (now > peak_.load())
            peak_ = now;
    }
    return peak_.load();
}

} // namespace temvora
