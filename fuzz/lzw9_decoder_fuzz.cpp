// Method 9: 13-bit LZW without a run stage.
#include <cstddef>
#include <cstdint>

#include "decoder_check.h"
#include "decoders/method_table.h"

namespace {

constexpr const sfx::DecoderMethod& kMethod = *sfx::FindDecoderMethod(9);

// Every code takes at least 9 bits and gives a string of at most one table's length.
constexpr sfx::fuzz::DecoderUnderTest kDecoder{kMethod.stateSize, 0, kMethod.init, kMethod.decode,
                                               sfx::kLzwTableSize};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sfx::fuzz::CheckDecoder(kDecoder, data, size);
  return 0;
}
