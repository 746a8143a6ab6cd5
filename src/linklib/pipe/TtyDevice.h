// The terminal's serial and USB-serial links as the kernel presents them: a tty
// character device in raw mode, read and written with poll() time-outs.
#pragma once

#include "TerminalPipe.h"

#include <cstdint>
#include <string>
#include <termios.h>

namespace temvora::link::tty {

// The termios speed constant of a line rate; false when the rate is not one the
// kernel offers.
TEMVORA_LINK_EXPORT bool SpeedFor(int baud, speed_t* speed);
// The line rate of a speed constant, 0 when unknown.
TEMVORA_LINK_EXPORT int BaudOf(speed_t speed);

// Raw bytes: no line editing, no translation of line ends, no echo, no signals,
// no flow control; reads are driven by poll(), so VMIN/VTIME are 0.
TEMVORA_LINK_EXPORT void MakeRaw(termios& t);

// Opens a tty device for reading and writing without making it the controlling
// terminal. -1 with errno set on failure.
TEMVORA_LINK_EXPORT int OpenDevice(const std::string& path);

// How a read waits.
enum class Wait {
    Forever,   // until every asked byte has arrived
    Available, // returns at once with the bytes already received
    Gap,       // as long as each next piece arrives within the time-out
    Whole,     // the whole read within the time-out
};

// Reads up to length bytes. Gives the bytes read (possibly fewer than asked when
// the wait ran out), or -1 when the device failed before any byte arrived.
TEMVORA_LINK_EXPORT int32_t Read(int fd, uint8_t* buffer, int32_t length, Wait wait, int timeoutMs);

// Writes the whole buffer, waiting for the device while it takes bytes; a device
// that takes nothing for timeoutMs (-1: no limit) fails the write. 0 or -1.
TEMVORA_LINK_EXPORT int WriteAll(int fd, const uint8_t* buffer, size_t length, int timeoutMs);

// Milliseconds a line of the given rate needs for count bytes (10 bits a byte:
// start bit, 8 data bits, stop bit), rounded up.
TEMVORA_LINK_EXPORT int64_t LineTimeMs(int64_t count, int baud);

} // namespace temvora::link::tty
