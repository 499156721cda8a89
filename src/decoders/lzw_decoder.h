// Methods 8 and 9: the LZW code stream in groups of code-width bytes; method 8 adds a run stage.
#pragma once

#include <cstdint>

namespace sfx {

// Lays out the LZW state in the WorkArea for one member. maxBits is the member's maximum code width
// (13 or less); runStage is 1 for method 8, 0 for method 9.
void LzwInit(void* workArea, uint16_t maxBits, uint16_t runStage);

uint8_t LzwDecode(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount,
                  void* workArea, uint16_t lastFlag);

}  // namespace sfx
