// Method 11: LZ77 over an 8192-byte window, with a code tree for literals, match lengths and the end.
#pragma once

#include "pack/encoder.h"

namespace sfx {

class Method11Encoder final : public Encoder {
 public:
  uint8_t Method() const override { return 11; }
  std::vector<uint8_t> Encode(std::span<const uint8_t> data) const override;
};

}  // namespace sfx
