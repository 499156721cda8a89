// The block call every decoder answers. The expansion loop offers the packed bytes it holds and room in
// the output buffer, and calls again until the decoder reports the member complete:
//   input     first packed byte available; unconsumed bytes are offered again at the same addresses
//   inCount   in: bytes available (0 only with lastFlag 1); out: bytes consumed
//   output    where the decoder puts its bytes
//   outCount  in: room (the expansion loop offers 501 to 4096); out: bytes written
//   workArea  the decoder's state, laid out from offset 0 of the WorkArea
//   lastFlag  1 when the input offered ends the member's packed data
// Result: kMemberComplete, or kCallAgain. A decoder never allocates and never reports errors: damaged
// data shows up as a CRC mismatch or as an early completion.
#pragma once

#include <cstdint>

namespace sfx {

inline constexpr uint8_t kCallAgain = 0;
inline constexpr uint8_t kMemberComplete = 1;

using BlockDecoder = uint8_t (*)(const uint8_t* input, uint16_t* inCount, uint8_t* output,
                                 uint16_t* outCount, void* workArea, uint16_t lastFlag);

}  // namespace sfx
