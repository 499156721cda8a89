#include "decoders/lzw_fast_loop.h"

namespace sfx {

// Without a fast loop every code takes the code-at-a-time path.
void LzwFastLoop(LzwState&, LzwWork&) {}

}  // namespace sfx
