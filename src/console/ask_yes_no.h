#pragma once

#include "run/run_context.h"

namespace sfx {

// " [Y/N]:", then keys until Y, y, N or n, each echoed; then CR LF. 1 for yes, 0 for no. When the
// keyboard has no more keys to give, the answer is no.
uint8_t AskYesNo(RunContext& run);

}  // namespace sfx
