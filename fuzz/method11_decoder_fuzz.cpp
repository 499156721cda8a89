// Method 11: the sliding-window code with its code tree.
#include <cstddef>
#include <cstdint>

#include "decoder_check.h"
#include "decoders/method_table.h"

namespace {

constexpr const sfx::DecoderMethod& kMethod = *sfx::FindDecoderMethod(11);

// A match takes at least one bit of code and three of distance prefix, all from real input but the
// last match's prefix, and writes at most 255 bytes: two matches a byte, and one more at the end.
constexpr sfx::fuzz::DecoderUnderTest kDecoder{kMethod.stateSize, 0, kMethod.init, kMethod.decode,
                                               2 * 255};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sfx::fuzz::CheckDecoder(kDecoder, data, size);
  return 0;
}
