// The serial and USB pipes on a bare pseudo-terminal: port names, the state put
// back on close, and the read time-outs.
#include "SimFixture.h"

#include <chrono>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace linktest;
using Clock = std::chrono::steady_clock;

namespace {

// A pseudo-terminal whose far side the test writes to.
struct Pty {
    int master = -1;
    int slave = -1;
    std::string path;
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        char name[128];
        ptsname_r(master, name, sizeof name);
        path = name;
        slave = ::open(name, O_RDWR | O_NOCTTY); // keeps the line up between opens
    }
    ~Pty()
    {
        ::close(slave);
        ::close(master);
    }
    void Send(const std::string& text) const { EXPECT_EQ(::write(master, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
};

int64_t MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

} // namespace

TEST(SerialPipe, PortNumberMapsToTheConfiguredDeviceAndTheStateIsPutBack)
{
    Pty pty;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    before.c_lflag |= ICANON | ECHO;
    cfsetspeed(&before, B2400);
    ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &before), 0);
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);

    ::setenv("TEMVORA_COM7", pty.path.c_str(), 1);
    const int32_t pipe = InitUartPipe();
    ASSERT_GT(pipe, 0);
    ASSERT_EQ(SetUartIntParam(pipe, 7, 115200, 7, 2, 2), 0);
    ASSERT_EQ(OpenUartPipe(pipe), 0);
    EXPECT_EQ(OpenUartPipe(pipe), -4); // already open, and stays open
    termios during{};
    ASSERT_EQ(tcgetattr(pty.slave, &during), 0);
    EXPECT_EQ(cfgetospeed(&during), B115200); // a pseudo-terminal keeps no character format
    EXPECT_FALSE(during.c_lflag & (ICANON | ECHO));
    EXPECT_EQ(WriteUartPipe(pipe, "ping", 4, 0), 0);
    char got[4];
    EXPECT_EQ(::read(pty.master, got, 4), 4);

    ASSERT_EQ(CloseUartPipe(pipe), 0);
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(cfgetospeed(&after), B2400);
    // A closed pipe opens again with its settings.
    ASSERT_EQ(OpenUartPipe(pipe), 0);
    EXPECT_EQ(UnInitUartPipe(pipe), 0);
    ::unsetenv("TEMVORA_COM7");
}

TEST(SerialPipe, RefusedSettingsAndHandles)
{
    Pty pty;
    const int32_t pipe = InitUartPipe();
    struct Case {
        int32_t port, baud, dataBits, parity, stopBits;
    } refused[] = {{256, 9600, 8, 0, 1}, {0, 9600, 8, 0, 1}, {-3, 9600, 8, 0, 1}};
    for (const auto& c : refused) {
        SetUartIntParam(pipe, c.port, c.baud, c.dataBits, c.parity, c.stopBits);
        EXPECT_EQ(OpenUartPipe(pipe), -4) << c.port;
    }
    const std::pair<int32_t, int32_t> badLine[] = {{3, 1}, {0, 3}};
    for (const auto& [parity, stop] : badLine) {
        SetUartCharParam(pipe, pty.path.c_str(), 9600, 8, parity, stop);
        EXPECT_EQ(OpenUartPipe(pipe), -4);
        EXPECT_EQ(WriteUartPipe(pipe, "x", 1, 0), -5); // left closed
    }
    SetUartCharParam(pipe, "/dev/does-not-exist", 9600, 8, 0, 1);
    EXPECT_EQ(OpenUartPipe(pipe), -4);
    SetUartCharParam(pipe, "LPT1", 9600, 8, 0, 1);
    EXPECT_EQ(OpenUartPipe(pipe), -4);

    const int32_t fresh = InitUartPipe();
    EXPECT_EQ(ReadUartPipe(fresh, nullptr, 0, 0), -22); // nothing set
    EXPECT_EQ(CloseUartPipe(fresh), -4);
    const int32_t usb = InitUSBPipe();
    for (int32_t h : {0, usb}) { // not a serial pipe
        EXPECT_EQ(OpenUartPipe(h), -3);
        EXPECT_EQ(SetUartIntParam(h, 1, 9600, 8, 0, 1), -3);
        EXPECT_EQ(UnInitUartPipe(h), -3);
    }
    EXPECT_EQ(OpenUSBPipe(pipe), -3);
    UnInitUSBPipe(usb);
    UnInitUartPipe(fresh);
    UnInitUartPipe(pipe);
}

TEST(SerialPipe, ReadTimeOutModes)
{
    Pty pty;
    const int32_t pipe = InitUartPipe();
    SetUartCharParam(pipe, ("\\\\.\\COM9"), 9600, 8, 0, 1);
    ::setenv("TEMVORA_COM9", pty.path.c_str(), 1);
    ASSERT_EQ(OpenUartPipe(pipe), 0);
    ::unsetenv("TEMVORA_COM9");
    char buffer[10];

    EXPECT_EQ(ReadUartPipe(pipe, buffer, 10, 0), -26); // nothing there

    // Above 0: the read ends after a gap of the time-out.
    pty.Send("abcd");
    auto start = Clock::now();
    EXPECT_EQ(ReadUartPipe(pipe, buffer, 10, 200), 4);
    EXPECT_GE(MsSince(start), 180);
    // ... and keeps collecting while pieces come within it.
    std::thread later([&] {
        for (const char* piece : {"12", "34", "56", "78", "90"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            pty.Send(piece);
        }
    });
    EXPECT_EQ(ReadUartPipe(pipe, buffer, 10, 600), 10);
    later.join();
    EXPECT_EQ(std::string(buffer, 10), "1234567890");

    // -1 waits for every byte; 0 takes what is there.
    std::thread slow([&] {
        pty.Send("xyz");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pty.Send("uvw");
    });
    EXPECT_EQ(ReadUartPipe(pipe, buffer, 6, -1), 6);
    slow.join();
    pty.Send("ab");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadUartPipe(pipe, buffer, 10, 0), 2);
    EXPECT_EQ(ReadUartPipe(pipe, buffer, 10, -2), -4);
    UnInitUartPipe(pipe);
}

TEST(UsbPipe, DeviceLifeAndReads)
{
    Pty pty;
    const int32_t a = InitUSBPipe();
    const int32_t b = InitUSBPipe();
    char buffer[400];
    EXPECT_EQ(ReadUSBPipe(a, buffer, 0, 100), 0); // no device needed
    EXPECT_EQ(ReadUSBPipe(a, buffer, 4, 100), -5);
    EXPECT_EQ(WriteUSBPipe(a, buffer, -1, 0), -4);
    EXPECT_EQ(ReadUSBPipe(0, buffer, 4, 100), -3);

    SetUSBPipeDevice("/dev/does-not-exist");
    EXPECT_EQ(OpenUSBPipe(a), -4);
    SetUSBPipeDevice(pty.path.c_str());
    auto start = Clock::now();
    ASSERT_EQ(OpenUSBPipe(a), 0);
    EXPECT_GE(MsSince(start), 500);

    EXPECT_EQ(ReadUSBPipe(a, buffer, 4, 100), -26);
    EXPECT_EQ(WriteUSBPipe(b, "ping", 4, 0), 0); // the device belongs to the process
    char got[4];
    EXPECT_EQ(::read(pty.master, got, 4), 4);

    // The time-out covers the whole read, lengthened by the time the line rate
    // needs for the asked bytes: at 1200 baud 400 bytes take 3.3 s.
    termios t{};
    tcgetattr(pty.slave, &t);
    cfsetspeed(&t, B1200);
    tcsetattr(pty.slave, TCSANOW, &t);
    std::thread peer([&] {
        pty.Send(std::string(200, 'a'));
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        pty.Send(std::string(200, 'b'));
    });
    EXPECT_EQ(ReadUSBPipe(a, buffer, 400, 100), 400);
    peer.join();

    EXPECT_EQ(UnInitUSBPipe(a), 0); // the device stays open
    EXPECT_EQ(WriteUSBPipe(b, "pong", 4, 0), 0);
    EXPECT_EQ(CloseUSBPipe(b), 0);
    EXPECT_EQ(WriteUSBPipe(b, "x", 1, 0), -5);
    EXPECT_EQ(CloseUSBPipe(b), 0);
    EXPECT_EQ(UnInitUSBPipe(b), 0);
    EXPECT_EQ(UnInitUSBPipe(b), -3);
    SetUSBPipeDevice(nullptr);
}
