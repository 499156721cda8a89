#include "decoders/run_fast_loop.h"

namespace sfx {

// Without a fast loop every byte takes the byte-at-a-time path.
void RunFastLoop(const uint8_t*&, uint16_t&, uint8_t*&, uint16_t&, uint8_t&) {}

}  // namespace sfx
