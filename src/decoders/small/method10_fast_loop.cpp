#include "decoders/method10_fast_loop.h"

namespace sfx {

// Without a fast loop every code takes the piecewise path.
void Method10FastLoop(Method10State&, Method10Work& work) { work.mode = kM10ReadCode; }

}  // namespace sfx
