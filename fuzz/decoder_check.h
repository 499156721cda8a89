// The checks every decoder target makes on one fuzz input, besides the sanitizers':
// - decoding it whole and under a split of input and room drawn from the input gives the same bytes;
// - a call that answers "call again" consumes input, produces output or changes the decoder's state,
//   and only a few calls in a row may do none of the first two, so that no input makes the loop spin;
// - the output stays within the method's bound for its input size, where the method has one.
// The input's first two bytes seed the split, the next paramBytes set up the state, and the rest is
// the packed data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sfx::fuzz {

struct DecoderUnderTest {
  size_t stateSize;   // bytes of the WorkArea the decoder's state occupies
  size_t paramBytes;  // input bytes init takes
  void (*init)(void* state, const uint8_t* params);  // lays out the state for one member
  uint8_t (*call)(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount,
                  void* state, uint16_t lastFlag);
  size_t maxOutputPerInputByte;  // 0: no bound proportional to the input
};

void CheckDecoder(const DecoderUnderTest& decoder, const uint8_t* data, size_t size);

}  // namespace sfx::fuzz
