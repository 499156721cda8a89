// Method 10: the run coding, then an adaptive dictionary code whose dictionary, ages, mode and code
// width follow the decoder's exactly, so that every code written names the string it is meant to.
#pragma once

#include "pack/encoder.h"

namespace sfx {

class Method10Encoder final : public Encoder {
 public:
  uint8_t Method() const override { return 10; }
  std::vector<uint8_t> Encode(std::span<const uint8_t> data) const override;
};

}  // namespace sfx
