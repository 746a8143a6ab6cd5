/*
 * Runs the terminal's USB link as a raw tty on top of the tty helpers. Open finds a path, sets up
 * the device and gives the handle that State, Write, Read and Close turn back into a descriptor,
 * so it has to come first. Write and Read ask the device for its current line rate and stretch
 * their waits to match. The configured path stays here between calls, while the handle is left to
 * the caller.
 */
#include "UsbDevice.h"

#include "pipe/TtyDevice.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace temvora::link::usb {

namespace {

std::mutex g_pathMutex;
std::string g_path;

// A device handle is the descriptor + 1, so that 0 stays "no device".
int Fd(int32_t device)
{
    return device - 1;
}

// Gives 0 for a failed query or an unlisted rate; the callers then reckon with 9600.
int BaudOfDevice(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return 0;
    return tty::BaudOf(cfgetospeed(&t));
}

} // namespace

void SetDevicePath(const std::string& path)
{
    std::lock_guard lock(g_pathMutex);
    g_path = path;
}

std::string DevicePath()
{
    {
        std::lock_guard lock(g_pathMutex);
        if (!g_path.empty())
            return g_path;
    }
    if (const char* configured = std::getenv("TEMVORA_TERMINAL_USB"); configured && *configured)
        return configured;
    for (const char* candidate : {"/dev/ttyACM0", "/dev/ttyUSB0"}) {
        struct stat st {};
        if (::stat(candidate, &st) == 0)
            return candidate;
    }
    return {};
}

int32_t Open()
{
    const std::string path = DevicePath();
    if (path.empty())
        return 0;
    const int fd = tty::OpenDevice(path);
    if (fd < 0)
        return 0;
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        ::close(fd);
        return 0;
    }
    tty::MakeRaw(t);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        ::close(fd);
        return 0;
    }
    // Drops what is queued in both directions, so the first read does not pick up bytes received
    // before this point.
    tcflush(fd, TCIOFLUSH);
    return fd + 1;
}

int32_t Close(int32_t device)
{
    if (device <= 0)
        return -1;
    return ::close(Fd(device)) == 0 ? 0 : -1;
}

int32_t State(int32_t device)
{
    if (device <= 0 || fcntl(Fd(device), F_GETFL) < 0)
        return kGone;
    pollfd p{Fd(device), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLNVAL | POLLHUP)) && !(p.revents & POLLIN))
        return kGone; // unplugged
    return kReady;
}

int32_t Write(const uint8_t* buffer, int32_t length, int32_t device)
{
    const int fd = Fd(device);
    const int baud = BaudOfDevice(fd);
    // 1024 bytes at 9600 need 1067 ms, which makes the bound 11067 ms. WriteAll applies it to each
    // wait for room, not to the whole write.
    const int64_t bound = tty::LineTimeMs(length, baud > 0 ? baud : 9600) + 10000;
    if (tty::WriteAll(fd, buffer, static_cast<size_t>(length), static_cast<int>(bound)) != 0)
        return 0;
    // The write counts as done once the device has sent the bytes, so the wait
    // for the terminal's answer starts there.
    while (::tcdrain(fd) != 0 && errno == EINTR) {
    }
    return length;
}

int32_t Read(uint8_t* buffer, int32_t length, int32_t device, int32_t timeoutMs)
{
    const int fd = Fd(device);
    const int baud = BaudOfDevice(fd);
    const int64_t transfer = tty::LineTimeMs(length, baud > 0 ? baud : 9600);
    // Summed in 64 bits, since a large timeoutMs plus the transfer time can pass INT32_MAX, where
    // it is capped below.
    const int64_t total = static_cast<int64_t>(timeoutMs) + transfer;
    const int32_t n = tty::Read(fd, buffer, length, tty::Wait::Whole,
                                static_cast<int>(total > INT32_MAX ? INT32_MAX : total));
    return n < 0 ? -1 : n;
}

} // namespace temvora::link::usb
