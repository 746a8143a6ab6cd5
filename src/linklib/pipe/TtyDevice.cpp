/*
 * Opens, configures and moves bytes through a tty whose descriptor does not block. Read and
 * WriteAll share one pattern: try the transfer first, and wait in poll() only when the device has
 * nothing to give or no room. This relies on the flags set by OpenDevice and the zero VMIN and
 * VTIME set by MakeRaw. The rate table and the line-time sum let callers turn a device's speed
 * into a time-out.
 */
#include "TtyDevice.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace temvora::link::tty {

namespace {

struct Rate {
    int baud;
    speed_t speed;
};

// Both lookups scan this table, so a rate added here works in both directions.
constexpr Rate kRates[] = {
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200},
    {300, B300}, {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400},
    {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
    {500000, B500000}, {576000, B576000}, {921600, B921600}, {1000000, B1000000},
    {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
};

// The steady clock keeps a running deadline unmoved when the system time is changed.
int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

bool SpeedFor(int baud, speed_t* speed)
{
    for (const Rate& r : kRates) {
        if (r.baud == baud) {
            *speed = r.speed;
            return true;
        }
    }
    return false;
}

int BaudOf(speed_t speed)
{
    for (const Rate& r : kRates) {
        if (r.speed == speed)
            return r.baud;
    }
    return 0;
}

void MakeRaw(termios& t)
{
    cfmakeraw(&t);
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

int OpenDevice(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting for a carrier and makes an idle transfer return at
    // once, which the loops below need to reach poll().
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    return fd;
}

int32_t Read(int fd, uint8_t* buffer, int32_t length, Wait wait, int timeoutMs)
{
    int32_t got = 0;
    const int64_t deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    while (got < length) {
        const ssize_t n = ::read(fd, buffer + got, static_cast<size_t>(length - got));
        if (n > 0) {
            got += static_cast<int32_t>(n);
            continue;
        }
        // A raw tty with VMIN and VTIME 0 gives 0 when nothing is there; a hang-up
        // shows in poll() below.
        if (n < 0 && errno == EINTR)
            continue;
        // Bytes already received win over the error: the caller gets the short count, and -1 is
        // kept for a failure with nothing read.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return got > 0 ? got : -1;
        int pollMs = 0;
        switch (wait) {
        case Wait::Forever: pollMs = -1; break;
        case Wait::Available: return got;
        // The full time-out starts again after each piece, so with 100 ms, pieces 80 ms apart keep
        // the read going.
        case Wait::Gap: pollMs = timeoutMs; break;
        case Wait::Whole: {
            // Only the rest of the time is waited: with 500 ms, a piece arriving after 300 leaves
            // about 200. The check follows an empty read, so waiting bytes are taken even with a
            // time-out of 0.
            const int64_t left = deadline - NowMs();
            if (left <= 0)
                return got;
            pollMs = static_cast<int>(left);
            break;
        }
        }
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, pollMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return got > 0 ? got : -1;
        if (r == 0)
            return got; // the wait ran out
        if ((p.revents & (POLLERR | POLLNVAL)) || ((p.revents & POLLHUP) && !(p.revents & POLLIN)))
            return got > 0 ? got : -1;
    }
    return got;
}

int WriteAll(int fd, const uint8_t* buffer, size_t length, int timeoutMs)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, buffer + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            const int r = ::poll(&p, 1, timeoutMs);
            if (r < 0 && errno != EINTR)
                return -1;
            // The time-out restarts with each wait, so a slow device that keeps taking bytes does
            // not fail. An interrupted poll leaves revents at 0 and falls through to another try.
            if (r == 0)
                return -1; // the device stopped taking bytes
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
                return -1;
            continue;
        }
        return -1;
    }
    return 0;
}

int64_t LineTimeMs(int64_t count, int baud)
{
    if (baud <= 0 || count <= 0)
        return 0;
    // Adding baud - 1 rounds up: 100 bytes at 9600 give 1009599 / 9600 = 105 ms, and one byte at
    // 115200 gives 1 instead of 0.
    return (count * 10 * 1000 + baud - 1) / baud;
}

} // namespace temvora::link::tty
