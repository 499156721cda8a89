#include "extract/crc16_table.h"

namespace sfx {

uint16_t UpdateCrcByTable(uint16_t crc, uint16_t count, const uint8_t* buffer) {
  for (uint16_t i = 0; i < count; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ buffer[i]) & 0xFF]);
  return crc;
}

}  // namespace sfx
