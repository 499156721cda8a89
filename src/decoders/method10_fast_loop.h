// The part of the method-10 decoder that runs while input and room are plentiful: the host build has
// a wide one, a build for a small machine none, and the piecewise loop of the decoder does all the
// work.
#pragma once

#include <cstdint>

#include "decoders/method10_state.h"

namespace sfx {

// Input a code may read: one word, of which a code uses at most three bytes.
inline constexpr uint16_t kM10FastInput = 8;
// Room a code may use: two words of a short string; a longer string or a run takes what it needs.
inline constexpr uint16_t kM10FastRoom = 16;

// Decodes whole codes from a code boundary while at least kM10FastInput bytes of input and
// kM10FastRoom bytes of room are left, moving the working copy on as the piecewise loop would. It
// stops before an end code with the mode kM10ReadCode, or with the mode kM10WriteString when it
// leaves a decoded string (or what is left of it) on decodeStack for the piecewise loop to write,
// with the entry for that code still to be made.
void Method10FastLoop(Method10State& state, Method10Work& work);

}  // namespace sfx
