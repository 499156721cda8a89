#include "decoders/method10_fast_loop.h"

namespace sfx {

// Without a fast loop every code takes the piecewise path.
bool Method10FastLoop(Method10State&, Method10Scalars&, const uint8_t*&, uint16_t&, uint8_t*&, uint16_t&) {
  return false;
}

}  // namespace sfx
