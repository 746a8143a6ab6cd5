#pragma once

#include <cstddef>
#include <cstdint>

namespace temvora::link {

// CRC-16/XMODEM (polynomial 0x1021, initial value 0, no reflection, no final XOR),
// four bits at a time from a 16-entry table. crc carries a running value.
uint16_t Crc16(const uint8_t* data, size_t length, uint16_t crc = 0);

} // namespace temvora::link
