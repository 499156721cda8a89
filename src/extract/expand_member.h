// The expansion loop: packed data in chunks through InputBuffer, the member's block decoder, output
// written whenever OutputBuffer's room falls to 500 bytes, the CRC-16 and the progress bar.
#pragma once

#include <cstdint>

#include "run/run_context.h"

namespace sfx {

// The methods the loop can expand.
bool IsSupportedMethod(uint8_t method);

// 1 when the member was expanded, written and its CRC matched; 0 once the failure has been reported.
uint8_t ExpandMember(RunContext& run);

}  // namespace sfx
