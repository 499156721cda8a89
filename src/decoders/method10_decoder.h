// Method 10: an adaptive dictionary code with a recycled dictionary and two coding modes.
#pragma once

#include <cstdint>

namespace sfx {

// The size of this decoder's state, the largest of all decoders: the WorkArea is allocated from it.
uint16_t Method10WorkSize();

void Method10Init(void* workArea);

uint8_t Method10Decode(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount,
                       void* workArea, uint16_t lastFlag);

}  // namespace sfx
