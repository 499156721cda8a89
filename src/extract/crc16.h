// The reflected CRC-16 (polynomial 0xA001, initial value 0) that every member's expanded bytes are
// checked against.
#pragma once

#include <cstdint>

namespace sfx {

// The running value after count more bytes; a count of 0 returns crc unchanged.
uint16_t UpdateCrc(uint16_t crc, uint16_t count, const uint8_t* buffer);

}  // namespace sfx
