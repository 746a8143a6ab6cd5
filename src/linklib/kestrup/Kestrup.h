// Kestrup: the terminal pipe over the terminal's USB link. Every export returns
// 0 or a handle for success and a negative code for failure; a pipe handle of 0
// is refused with -3.
#pragma once

#include <cstdint>

#define KESTRUP_API extern "C" __attribute__((visibility("default")))

KESTRUP_API int32_t InitUSBPipe();
KESTRUP_API int32_t OpenUSBPipe(int32_t pipe);
KESTRUP_API int32_t CloseUSBPipe(int32_t pipe);
KESTRUP_API int32_t WriteUSBPipe(int32_t pipe, const void* buffer, int32_t length, int32_t timeoutMs);
KESTRUP_API int32_t ReadUSBPipe(int32_t pipe, void* buffer, int32_t length, int32_t timeoutMs);
KESTRUP_API int32_t UnInitUSBPipe(int32_t pipe);
// Names the terminal's USB device (for example "/dev/ttyACM0") for the next
// OpenUSBPipe; null or empty goes back to TEMVORA_TERMINAL_USB and then to the
// first of /dev/ttyACM0 and /dev/ttyUSB0 that exists. Always 0.
KESTRUP_API int32_t SetUSBPipeDevice(const char* path);
