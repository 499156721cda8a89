// Method 10: the run coding, then an adaptive dictionary code whose dictionary, ages, mode and code
// width follow the decoder's exactly, so that every code written names the string it is meant to.
#pragma once

#include "pack/encoder.h"

namespace sfx {

// Below the default level each code is the longest string the dictionary has; from the default
// level up, one code of lookahead picks the prefix that costs the fewest bits per byte.
class Method10Encoder final : public Encoder {
 public:
  explicit Method10Encoder(int level = kDefaultLevel) : level_(level) {}
  uint8_t Method() const override { return 10; }
  std::vector<uint8_t> Encode(std::span<const uint8_t> data,
                              const ProgressReport& report = {}) const override;

 private:
  int level_;
};

}  // namespace sfx
