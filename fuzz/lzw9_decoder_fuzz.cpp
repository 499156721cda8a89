// Method 9: 13-bit LZW without a run stage.
#include <cstddef>
#include <cstdint>

#include "decoder_check.h"
#include "decoders/lzw_decoder.h"

namespace {

void Init(void* state, const uint8_t*) { sfx::LzwInit(state, 13, 0); }

// Every code takes at least 9 bits and gives a string of at most one table's length.
constexpr sfx::fuzz::DecoderUnderTest kDecoder{sizeof(sfx::LzwState), 0, Init, sfx::LzwDecode,
                                               sfx::kLzwTableSize};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sfx::fuzz::CheckDecoder(kDecoder, data, size);
  return 0;
}
