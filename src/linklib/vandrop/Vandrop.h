// Vandrop: the terminal pipe over a serial port. Every export returns 0 or a
// handle for success and a negative code for failure; a pipe handle of 0 is
// refused with -3.
#pragma once

#include <cstdint>

#define VANDROP_API extern "C" __attribute__((visibility("default")))

VANDROP_API int32_t InitUartPipe();
VANDROP_API int32_t UnInitUartPipe(int32_t pipe);
// Port n is the device named by TEMVORA_COM<n>, else /dev/ttyS<n-1>.
VANDROP_API int32_t SetUartIntParam(int32_t pipe, int32_t port, int32_t baud, int32_t dataBits,
                                    int32_t parity, int32_t stopBits);
// "\\.\COMn" and "COMn" as port n; an absolute path names the device itself.
VANDROP_API int32_t SetUartCharParam(int32_t pipe, const char* portName, int32_t baud, int32_t dataBits,
                                     int32_t parity, int32_t stopBits);
VANDROP_API int32_t OpenUartPipe(int32_t pipe);
VANDROP_API int32_t CloseUartPipe(int32_t pipe);
VANDROP_API int32_t WriteUartPipe(int32_t pipe, const void* buffer, int32_t length, int32_t timeoutMs);
VANDROP_API int32_t ReadUartPipe(int32_t pipe, void* buffer, int32_t length, int32_t timeoutMs);
