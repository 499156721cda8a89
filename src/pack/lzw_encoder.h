// Methods 8 and 9: LZW codes in groups of code-width bytes, laid out exactly as the stub reads
// them.
#pragma once

#include "pack/encoder.h"

namespace sfx {

// The code stream alone. maxBits is the largest code width, 9 to 13 (below 9 the decoder makes no
// dictionary entries and every byte goes out as its own 9-bit code).
std::vector<uint8_t> LzwEncode(std::span<const uint8_t> data, uint8_t maxBits);

class LzwEncoder final : public Encoder {
 public:
  // method 9 always uses 13-bit codes; method 8 runs the run coding first and writes maxBits as its
  // first packed byte.
  explicit LzwEncoder(uint8_t method, uint8_t maxBits = 13);

  uint8_t Method() const override { return method_; }
  std::vector<uint8_t> Encode(std::span<const uint8_t> data,
                              const ProgressReport& report = {}) const override;

 private:
  uint8_t method_;
  uint8_t maxBits_;
};

}  // namespace sfx
