// Method 10: the adaptive dictionary code and its run stage.
#include <cstddef>
#include <cstdint>

#include "decoder_check.h"
#include "decoders/method_table.h"

namespace {

constexpr const sfx::DecoderMethod& kMethod = *sfx::FindDecoderMethod(10);

// A code gives a string of at most one stack's length, and each of its bytes may be a count that
// repeats the last byte up to 255 times.
constexpr sfx::fuzz::DecoderUnderTest kDecoder{kMethod.stateSize, 0, kMethod.init, kMethod.decode,
                                               size_t{sfx::kMethod10EntryCount + 1} * 255};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sfx::fuzz::CheckDecoder(kDecoder, data, size);
  return 0;
}
