#include "decoders/lzw_fast_loop.h"

namespace sfx {

// Without a fast loop every code takes the code-at-a-time path.
LzwWork LzwFastLoop(LzwState&, LzwWork work) { return work; }

}  // namespace sfx
