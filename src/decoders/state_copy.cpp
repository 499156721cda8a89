/*
 * Copies count bytes from front to back, a single byte first when count is odd, then 16-bit words.
 */
#include "decoders/state_copy.h"

#include <cstring>

namespace sfx {

void StateCopy(void* destination, const void* source, uint16_t count) {
  auto* to = static_cast<uint8_t*>(destination);
  const auto* from = static_cast<const uint8_t*>(source);
  if (count & 1) {
    *to++ = *from++;
  }
  for (uint16_t words = count / 2; words > 0; --words) {
    uint16_t word;
    // Either pointer may be odd here, so memcpy stands in for a direct word access.
    std::memcpy(&word, from, sizeof word);
    std::memcpy(to, &word, sizeof word);
    to += 2;
    from += 2;
  }
}

}  // namespace sfx
