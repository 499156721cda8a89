// Method 3's run decoder; the parameter byte is the lastByte an earlier member left.
#include <cstddef>
#include <cstdint>

#include "decoder_check.h"
#include "decoders/run_decoder.h"

namespace {

void Init(void* state, const uint8_t* params) {
  auto& run = *static_cast<sfx::RunState*>(state);
  run = sfx::RunState{};
  run.lastByte = params[0];
  sfx::RunReset(run);
}

uint8_t Call(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount, void* state,
             uint16_t lastFlag) {
  return sfx::RunDecode(*static_cast<sfx::RunState*>(state), input, inCount, output, outCount, lastFlag);
}

// A marker and its count stand for at most 255 bytes.
constexpr sfx::fuzz::DecoderUnderTest kDecoder{sizeof(sfx::RunState), 1, Init, Call, 255};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sfx::fuzz::CheckDecoder(kDecoder, data, size);
  return 0;
}
