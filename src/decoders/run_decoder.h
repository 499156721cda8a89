// Method 3: the run coding with marker byte 90h, undone byte by byte. Its state is not in the
// WorkArea but lives for the whole run, so that lastByte carries from one method-3 member to the
// next.
#pragma once

#include <cstdint>

#include "run/run_state.h"

namespace sfx {

// Before each method-3 member: clears markerPending and runLeft, keeps lastByte.
void RunReset(RunState& state);

// The block call of the decoder contract, with the run state in place of the WorkArea. Only the low
// byte of lastFlag counts.
uint8_t RunDecode(RunState& state, const uint8_t* input, uint16_t* inCount, uint8_t* output,
                  uint16_t* outCount, uint16_t lastFlag);

}  // namespace sfx
