// The reflected CRC-16 (polynomial A001h, initial value 0, no final XOR) of each member's bytes.
#pragma once

#include <cstdint>

namespace sfx {

uint16_t UpdateCrc(uint16_t crc, uint16_t count, const uint8_t* buffer);

}  // namespace sfx
