#include "decoders/method_table.h"

#include "decoders/run_decoder.h"

namespace sfx {

void RunInit(void* state, const uint8_t*) { RunReset(*static_cast<RunState*>(state)); }

uint8_t RunBlock(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount, void* state,
                 uint16_t lastFlag) {
  return RunDecode(*static_cast<RunState*>(state), input, inCount, output, outCount, lastFlag);
}

void LzwRunInit(void* state, const uint8_t* maxBits) { LzwInit(state, *maxBits, 1); }

void LzwPlainInit(void* state, const uint8_t*) { LzwInit(state, kLzwMaxBits, 0); }

void Method10Setup(void* state, const uint8_t*) { Method10Init(state); }

void Method11Setup(void* state, const uint8_t*) { Method11Init(state); }

}  // namespace sfx
