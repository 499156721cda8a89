// Method 3: the run coding with marker byte 90h, undone byte by byte. Its state is not in the
// WorkArea but lives for the whole run, so that lastByte carries from one method-3 member to the
// next.
#pragma once

#include <cstdint>

namespace sfx {

struct RunState {
  uint16_t markerPending = 0;  // the last byte taken was 90h, its count byte not yet taken
  // Low byte: the byte a run repeats. A run met before any plain byte of the run's first method-3
  // member repeats 00h; later members start from the last plain byte of the one before.
  uint16_t lastByte = 0;
  uint16_t runLeft = 0;  // copies of lastByte still to be written
};

// Before each method-3 member: clears markerPending and runLeft, keeps lastByte.
void RunReset(RunState& state);

// The block call of the decoder contract, with the run state in place of the WorkArea. Only the low
// byte of lastFlag counts.
uint8_t RunDecode(RunState& state, const uint8_t* input, uint16_t* inCount, uint8_t* output,
                  uint16_t* outCount, uint16_t lastFlag);

}  // namespace sfx
