// The part of the method-11 decoder that runs while input and room are plentiful. The host build
// has a wide one (big tables, 64-bit bit buffer); a build for a small machine has none, and the
// bit-at-a-time path of the decoder does all the work.
#pragma once

#include <cstdint>

#include "decoders/method11_decoder.h"

namespace sfx {

// Called once the tree is read and codeTable built.
void Method11PrepareFastLoop(Method11State& state);

// Decodes from the root while at least kM11FastInput bytes of input and kM11FastRoom bytes of room
// are left, and stops before an end symbol or a code it does not handle. It leaves `in`, `bits` and
// `held` as the bit-at-a-time reading would: the bytes taken and the bits held over are the same at
// every call boundary whichever path decoded.
void Method11FastLoop(const Method11State& state, const uint8_t*& in, const uint8_t* inEnd, uint8_t*& out,
                      const uint8_t* outEnd, const uint8_t* callStart, uint16_t entryCount, uint32_t& bits,
                      unsigned& held);

}  // namespace sfx
