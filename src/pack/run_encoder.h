// The run coding with marker byte 90h: the whole of method 3 and the first stage of methods 8 and 10.
#pragma once

#include "pack/encoder.h"

namespace sfx {

// A run repeats the last plain byte, so a run is only written behind a plain byte of the same call:
// the result decodes the same whatever byte the decoder holds as its last plain byte at the start.
std::vector<uint8_t> RunEncode(std::span<const uint8_t> data);

class RunEncoder final : public Encoder {
 public:
  uint8_t Method() const override { return 3; }
  std::vector<uint8_t> Encode(std::span<const uint8_t> data,
                              const ProgressReport& report = {}) const override {
    std::vector<uint8_t> packed = RunEncode(data);
    if (report) report(data.size());
    return packed;
  }
};

}  // namespace sfx
