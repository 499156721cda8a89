// Method 11: a sliding-window code over 8192 bytes with a code tree for literals and lengths.
#pragma once

#include <cstdint>

namespace sfx {

void Method11Init(void* workArea);

uint8_t Method11Decode(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount,
                       void* workArea, uint16_t lastFlag);

}  // namespace sfx
