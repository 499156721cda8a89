// The run-wide variables of method 3, whose run carries from one method-3 member to the next.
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

}  // namespace sfx
