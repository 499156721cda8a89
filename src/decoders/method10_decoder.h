// Method 10: an adaptive dictionary code with a recycled dictionary and two coding modes, followed by
// the run stage with marker 90h.
#pragma once

#include <cstdint>

namespace sfx {

// Starts a member. Also sets lastByte to 0, so that a run before any plain byte repeats 00h rather than
// whatever the WorkArea's previous user left there.
void Method10Init(void* workArea);

// The block call of the decoder contract. Damaged data never makes it leave its arrays or loop: a chain
// walk that reaches a prefix above highestEntry (an index past the arrays, or a slot not written in this
// member) or that has filled decodeStack (a chain that loops) stops there, and the string then starts
// with FFh, as the string of an entry code above highestEntry does.
uint8_t Method10Decode(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount,
                       void* workArea, uint16_t lastFlag);

}  // namespace sfx
