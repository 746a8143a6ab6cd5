// The terminal's USB link as the kernel presents it: a CDC-ACM or USB-serial
// character device (/dev/ttyACM*, /dev/ttyUSB*), opened in raw mode. These
// calls stand where the USB pipe expects its device layer: a handle that is 0
// on failure, a write that gives the bytes written, a read that gives the full
// length when it arrived within the time-out, 0 when nothing came and a negative
// value on error, and a device state.
#pragma once

#include <cstdint>
#include <string>

namespace temvora::link::usb {

// The device the next open uses: the path set here, else the environment
// variable TEMVORA_TERMINAL_USB, else the first of /dev/ttyACM0 and /dev/ttyUSB0
// that exists. An empty path goes back to that search.
void SetDevicePath(const std::string& path);
std::string DevicePath();

// Device states: kGone stops a transfer as "no device"; kReady lets it proceed.
constexpr int32_t kGone = -1;
constexpr int32_t kReady = 2;

int32_t Open();
int32_t Close(int32_t device);
int32_t State(int32_t device);
int32_t Write(const uint8_t* buffer, int32_t length, int32_t device);
// The time-out covers the whole read; it is lengthened by the time the device's
// line rate needs for the asked bytes, so a long frame on a slow line is not cut
// short by a time-out meant for a missing answer.
int32_t Read(uint8_t* buffer, int32_t length, int32_t device, int32_t timeoutMs);

} // namespace temvora::link::usb
