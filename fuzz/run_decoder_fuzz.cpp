// Method 3's run decoder; the parameter byte is the lastByte an earlier member left.
#include <cstddef>
#include <cstdint>

#include "decoder_check.h"
#include "decoders/method_table.h"

namespace {

constexpr const sfx::DecoderMethod& kMethod = *sfx::FindDecoderMethod(3);

void Init(void* state, const uint8_t* params) {
  auto& run = *static_cast<sfx::RunState*>(state);
  run = sfx::RunState{};
  run.lastByte = params[0];
  kMethod.init(state, params);
}

// A marker and its count stand for at most 255 bytes.
constexpr sfx::fuzz::DecoderUnderTest kDecoder{kMethod.stateSize, 1, Init, kMethod.decode, 255};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sfx::fuzz::CheckDecoder(kDecoder, data, size);
  return 0;
}
