// Method 11: LZ77 over an 8192-byte window, with a code tree for literals, match lengths and the end.
#pragma once

#include "pack/encoder.h"

namespace sfx {

// Levels 1 to 6 parse lazily, weighing each match against the literals it replaces, with deeper
// searches as the level rises; 7 to 9 take the cheapest parse under the member's own code, parsed
// again under each new code. The member is parsed in stretches of 1 MiB, side by side when
// runTasks runs tasks at once.
class Method11Encoder final : public Encoder {
 public:
  explicit Method11Encoder(int level = kDefaultLevel, TaskRunner runTasks = {})
      : level_(level), runTasks_(std::move(runTasks)) {}
  uint8_t Method() const override { return 11; }
  std::vector<uint8_t> Encode(std::span<const uint8_t> data,
                              const ProgressReport& report = {}) const override;

 private:
  int level_;
  TaskRunner runTasks_;
};

}  // namespace sfx
