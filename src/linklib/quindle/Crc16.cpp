#include "Crc16.h"

namespace temvora::link {

namespace {

// Entry i is i x 0x1021 (carry-less), the remainder of one four-bit step.
constexpr uint16_t kTable[16] = {
    0x0000, 0x1021, 0x2042, 0x3063, 0x4084, 0x50A5, 0x60C6, 0x70E7,
    0x8108, 0x9129, 0xA14A, 0xB16B, 0xC18C, 0xD1AD, 0xE1CE, 0xF1EF,
};

} // namespace

uint16_t Crc16(const uint8_t* data, size_t length, uint16_t crc)
{
    for (size_t i = 0; i < length; ++i) {
        crc = static_cast<uint16_t>((crc << 4) ^ kTable[((crc >> 12) ^ (data[i] >> 4)) & 0x0F]);
        crc = static_cast<uint16_t>((crc << 4) ^ kTable[((crc >> 12) ^ (data[i] & 0x0F)) & 0x0F]);
    }
    return crc;
}

} // namespace temvora::link
