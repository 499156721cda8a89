#include "support/table_decoder.h"

#include <memory>

namespace sfx::test {

HarnessResult DecodeWithTable(const DecoderMethod& row, std::span<const uint8_t> packed,
                              const std::function<size_t()>& nextChunk,
                              const std::function<uint16_t()>& nextRoom, HarnessLimits limits) {
  if (row.decode == nullptr) return {{packed.begin(), packed.end()}, true, false, 0};
  struct alignas(16) State {
    uint8_t bytes[kWorkAreaSize] = {};
  };
  auto state = std::make_unique<State>();
  uint8_t maxBits = 0;
  if (row.leadingMaxBits) {
    // With no such byte the expansion loop reports the member damaged before any call.
    if (packed.empty()) return {};
    maxBits = static_cast<uint8_t>(packed[0] % (kLzwMaxBits + 1));  // the loop refuses anything above
    packed = packed.subspan(1);
  }
  row.init(state->bytes, &maxBits);
  const BlockCall call = [&](const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount,
                             uint16_t lastFlag) {
    return row.decode(input, inCount, output, outCount, state->bytes, lastFlag);
  };
  return RunBlockDecoder(call, packed, nextChunk, nextRoom, limits);
}

}  // namespace sfx::test
