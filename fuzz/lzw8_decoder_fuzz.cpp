// Method 8: LZW with the run stage. The parameter byte is the packed data's max-bits byte, taken
// modulo 14 as the expansion loop refuses anything above 13.
#include <cstddef>
#include <cstdint>

#include "decoder_check.h"
#include "decoders/lzw_decoder.h"
#include "decoders/method_table.h"

namespace {

constexpr const sfx::DecoderMethod& kMethod = *sfx::FindDecoderMethod(8);

void Init(void* state, const uint8_t* params) {
  const uint8_t maxBits = params[0] % (sfx::kLzwMaxBits + 1);
  kMethod.init(state, &maxBits);
}

// A code gives a string of at most one table's length, and each of its bytes may be a count that
// repeats the last byte up to 255 times.
constexpr sfx::fuzz::DecoderUnderTest kDecoder{kMethod.stateSize, 1, Init, kMethod.decode,
                                               size_t{sfx::kLzwTableSize} * 255};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sfx::fuzz::CheckDecoder(kDecoder, data, size);
  return 0;
}
