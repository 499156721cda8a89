// Methods 8 and 9: the LZW code stream in groups of code-width bytes; method 8 adds a run stage.
#pragma once

#include <cstdint>

#include "decoders/lzw_state.h"

namespace sfx {

// Lays out the LZW state in the WorkArea for one member. maxBits is the member's maximum code width
// (13 or less; below 9 no dictionary entry is ever made); runStage is 1 for method 8, 0 for
// method 9. Before the first code, prevCode is the clear code, so that a stream opening with an
// entry code ends the member as damaged; firstByte and lastByte are 00h, so a run before any plain
// byte repeats 00h.
void LzwInit(void* workArea, uint16_t maxBits, uint16_t runStage);

// The block call of the decoder contract. Damaged data never indexes past a table or the stack: a
// string chain that meets an entry not defined since the last clear, or that would overflow
// decodeStack, ends the member without writing anything for that code.
uint8_t LzwDecode(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount,
                  void* workArea, uint16_t lastFlag);

}  // namespace sfx
