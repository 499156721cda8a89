// Method 2: the member's bytes unchanged.
#pragma once

#include "pack/encoder.h"

namespace sfx {

// Encode copies the input whole, so the packed size equals data.size(); a report, when given, is
// told once, before the copy.
class StoredEncoder final : public Encoder {
 public:
  uint8_t Method() const override { return 2; }
  std::vector<uint8_t> Encode(std::span<const uint8_t> data,
                              const ProgressReport& report = {}) const override {
    if (report) report(data.size());
    return {data.begin(), data.end()};
  }
};

}  // namespace sfx
