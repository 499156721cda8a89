#include "decoders/method11_fast_loop.h"

namespace sfx {

// Without a fast loop every code takes the bit-at-a-time path, and no table beyond codeTable is built.
void Method11PrepareFastLoop(Method11State&) {}

void Method11FastLoop(const Method11State&, const uint8_t*&, const uint8_t*, uint8_t*&, const uint8_t*,
                      const uint8_t*, uint16_t, uint32_t&, unsigned&) {}

}  // namespace sfx
