// The part of the LZW decoder that runs while input and room are plentiful: the host build has one
// that writes each string straight into the output, a build for a small machine none, and the
// code-at-a-time loop does all the work.
#pragma once

#include <cstdint>

#include "decoders/lzw_state.h"

namespace sfx {

// Room below which a fast run is not worth its start.
inline constexpr uint16_t kLzwFastRoom = 32;

// The working copy of the decoder's scalars that a fast run reads and moves on.
struct LzwFastWork {
  uint8_t* out;
  uint16_t room;
  const uint8_t* readPos;       // in the caller's input, never in the carry buffer
  const uint8_t* nextGroupPos;  // in the caller's input
  const uint8_t* inputEnd;
  uint16_t unconsumed;
  uint16_t groupBytes;
  uint16_t groupLimit;
  uint16_t bitOffset;
  uint16_t codeWidth;
  uint16_t maxCode;
  uint16_t codeLimit;
  uint16_t maxBits;
  uint16_t nextFree;
  uint16_t curCode;
  uint16_t prevCode;
  uint8_t firstByte;
  uint8_t lastByte;
  bool markerPending;
};

// Entered where the next code is to be taken, with the stack empty and no run left to write. Takes
// and decodes codes as the code-at-a-time loop would, writing the same bytes and defining the same
// entries, and stops before anything it leaves to that loop: a group that may end the input, a
// string whose length the tables do not know or that, through the run stage, does not fit the
// room, and damaged data. Returns true when it stopped with a code taken, waiting in
// curCode; false when the next code is still to be taken.
bool LzwFastLoop(LzwState& state, LzwFastWork& work, bool runStage);

}  // namespace sfx
