#include "SerialPort.h"

#include "pipe/TtyDevice.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace temvora::link {

namespace {

// How long a write may find the device taking no bytes before it fails; writes
// otherwise wait until done, as the line rate allows.
constexpr int kStalledWriteMs = 10000;

bool ParseComNumber(const std::string& text, int32_t* number)
{
    if (text.size() < 4 || strncasecmp(text.c_str(), "COM", 3) != 0)
        return false;
    long value = 0;
    for (size_t i = 3; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9' || i > 8)
            return false;
        value = value * 10 + (text[i] - '0');
    }
    *number = static_cast<int32_t>(value);
    return true;
}

} // namespace

std::string SerialDevicePath(int32_t number)
{
    if (number < 1 || number > 255)
        return {};
    const std::string key = "TEMVORA_COM" + std::to_string(number);
    if (const char* configured = std::getenv(key.c_str()); configured && *configured)
        return configured;
    return "/dev/ttyS" + std::to_string(number - 1);
}

std::string SerialDevicePath(const std::string& name)
{
    if (!name.empty() && name[0] == '/')
        return name;
    std::string rest = name;
    if (rest.rfind("\\\\.\\", 0) == 0)
        rest = rest.substr(4);
    int32_t number = 0;
    if (ParseComNumber(rest, &number))
        return SerialDevicePath(number);
    return {};
}

SerialPort::~SerialPort()
{
    Release();
}

int32_t SerialPort::OpenByNumber(int32_t number, int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits)
{
    if (number > 255)
        return -11;
    if (fd_ >= 0)
        return -13;
    const std::string path = SerialDevicePath(number);
    if (path.empty())
        return -11; // no such port
    return OpenPath(path, baud, dataBits, parity, stopBits);
}

int32_t SerialPort::OpenByName(const std::string& name, int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits)
{
    if (name.empty())
        return -4;
    if (fd_ >= 0)
        return -13;
    const std::string path = SerialDevicePath(name);
    if (path.empty())
        return -11;
    return OpenPath(path, baud, dataBits, parity, stopBits);
}

int32_t SerialPort::OpenPath(const std::string& path, int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits)
{
    const int fd = tty::OpenDevice(path);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENXIO || errno == ENODEV)
            return -11;
        if (errno == EACCES || errno == EPERM || errno == EBUSY)
            return -12;
        return -10;
    }
    termios found{};
    if (tcgetattr(fd, &found) != 0) {
        ::close(fd); // not a serial device
        return -10;
    }
    // No sharing: nobody else opens the port while we hold it.
    ::ioctl(fd, TIOCEXCL);
    fd_ = fd;
    saved_ = found;

    termios t = found;
    tty::MakeRaw(t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB | PARODD | CSTOPB)) | CS8;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
    if (tcsetattr(fd_, TCSANOW, &t) != 0) {
        Close();
        return -1;
    }
    baud_ = 9600;
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIS, &lines); // a pseudo-terminal has no modem lines
    tcflush(fd_, TCIOFLUSH);

    const int32_t configured = Configure(baud, dataBits, parity, stopBits);
    if (configured != 0) {
        Close();
        return configured;
    }
    return 0;
}

void SerialPort::Close()
{
    if (fd_ < 0)
        return;
    tcsetattr(fd_, TCSANOW, &saved_);
    CloseFd();
}

void SerialPort::Release()
{
    CloseFd();
}

void SerialPort::CloseFd()
{
    if (fd_ < 0)
        return;
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

int32_t SerialPort::Configure(int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits)
{
    if (fd_ < 0)
        return -5;
    termios t{};
    if (tcgetattr(fd_, &t) != 0)
        return -1;
    t.c_cflag &= ~(PARENB | PARODD | CSTOPB | CSIZE);
    switch (parity) {
    case 0: break;
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    default: return -4;
    }
    switch (stopBits) {
    case 1: break;
    case 15: // termios has no one and a half stop bits; two is the nearest
    case 2: t.c_cflag |= CSTOPB; break;
    default: return -4;
    }
    speed_t speed{};
    if (!tty::SpeedFor(baud, &speed))
        return -22;
    switch (dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    case 8: t.c_cflag |= CS8; break;
    default: return -22;
    }
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    if (tcsetattr(fd_, TCSANOW, &t) != 0)
        return -22;
    baud_ = baud;
    return 0;
}

int32_t SerialPort::Write(const uint8_t* buffer, int32_t length)
{
    if (fd_ < 0)
        return -5;
    if (!buffer || length < 0)
        return -4;
    if (length == 0)
        return 0;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const int64_t lineTime = tty::LineTimeMs(length, baud_);
    if (tty::WriteAll(fd_, buffer, static_cast<size_t>(length), static_cast<int>(lineTime + kStalledWriteMs)) != 0)
        return -1;
    // A write returns once the bytes have left the port, so that every wait for
    // the terminal's answer counts from there: a full frame needs seconds at
    // 9,600 baud, and the kernel takes it in at once. The device's own drain says
    // when its queue is empty; a device without a line of its own (a
    // pseudo-terminal, a USB bridge that reports nothing) is held for the
    // frame's time at the configured rate.
    while (::tcdrain(fd_) != 0 && errno == EINTR) {
    }
    std::this_thread::sleep_until(start + std::chrono::milliseconds(lineTime));
    return 0;
}

int32_t SerialPort::Read(uint8_t* buffer, int32_t length, int32_t timeoutMs)
{
    if (fd_ < 0)
        return -5;
    if (!buffer || length < 0 || timeoutMs < -1)
        return -4;
    if (length == 0)
        return 0;
    // -1 waits for every byte, 0 takes what is there, above 0 collects as long as
    // each next piece comes within the time-out.
    const tty::Wait wait = timeoutMs == -1 ? tty::Wait::Forever
                           : timeoutMs == 0 ? tty::Wait::Available
                                            : tty::Wait::Gap;
    return tty::Read(fd_, buffer, length, wait, timeoutMs);
}

bool SerialPort::HasInput() const
{
    if (fd_ < 0)
        return false;
    int queued = 0;
    return ::ioctl(fd_, FIONREAD, &queued) == 0 && queued > 0;
}

} // namespace temvora::link
