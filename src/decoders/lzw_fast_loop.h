// The part of the LZW decoder that runs while input and room are plentiful: the host build has one
// that writes each string straight into the output, a build for a small machine none, and the
// code-at-a-time loop does all the work.
#pragma once

#include <cstdint>

#include "decoders/lzw_state.h"

namespace sfx {

// Room below which a fast run is not worth its start.
inline constexpr uint16_t kLzwFastRoom = 32;

// Entered in mode kLzwRead, with the stack empty, no run left to write and the current group in the
// caller's input. Takes and decodes codes as the code-at-a-time loop would, writing the same bytes
// and defining the same entries, and returns the working copy moved on with them (taken and given
// back by value, so that the caller's copy can stay in registers). It stops before anything
// it leaves to that loop: a group that may end the input, a string whose length the tables do not
// know or that, through the run stage, does not fit the room, and damaged data. It leaves the mode
// kLzwDecode when it stopped with a code taken, waiting in curCode; kLzwRead when the next code is
// still to be taken.
LzwWork LzwFastLoop(LzwState& state, LzwWork work);

}  // namespace sfx
