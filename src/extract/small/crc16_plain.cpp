#include "extract/crc16.h"

#include "extract/crc16_table.h"

namespace sfx {

// A build for a small machine has the one table and takes a byte a step.
uint16_t UpdateCrc(uint16_t crc, uint16_t count, const uint8_t* buffer) {
  return UpdateCrcByTable(crc, count, buffer);
}

}  // namespace sfx
