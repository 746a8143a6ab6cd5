// One serial port on termios: opened by COM number or by name, configured, read
// with the three read time-out modes of the serial pipe, and put back into the
// state in which it was found when it is closed.
#pragma once

#include <cstdint>
#include <string>
#include <termios.h>

namespace temvora::link {

// The device path of a port number: the environment variable TEMVORA_COM<n>
// (for example TEMVORA_COM1=/dev/ttyUSB0) when it is set, otherwise
// /dev/ttyS<n-1>. Empty for a number below 1 or above 255.
std::string SerialDevicePath(int32_t number);
// The device path of a port name: "\\.\COMn" and "COMn" (any case) as for the
// number n, an absolute path as it stands; empty for anything else.
std::string SerialDevicePath(const std::string& name);

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    int32_t OpenByNumber(int32_t number, int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits);
    int32_t OpenByName(const std::string& name, int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits);
    // Puts the saved state back and closes the port; nothing when it is not open.
    void Close();
    // Closes the port without putting its state back.
    void Release();
    int32_t Configure(int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits);
    // Returns once the whole buffer has left the port (drained, and at least the
    // buffer's time on a line of the configured rate); 0, -5, -4 or -1.
    int32_t Write(const uint8_t* buffer, int32_t length);
    int32_t Read(uint8_t* buffer, int32_t length, int32_t timeoutMs);
    bool HasInput() const;
    bool IsOpen() const { return fd_ >= 0; }

private:
    int32_t OpenPath(const std::string& path, int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits);
    void CloseFd();

    int fd_ = -1;
    int baud_ = 9600;
    termios saved_{};
};

} // namespace temvora::link
