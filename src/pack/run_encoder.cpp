#include "pack/run_encoder.h"

namespace sfx {

namespace {
constexpr uint8_t kMarker = 0x90;
}

std::vector<uint8_t> RunEncode(std::span<const uint8_t> data) {
  std::vector<uint8_t> packed;
  packed.reserve(data.size() + data.size() / 64 + 2);
  size_t i = 0;
  while (i < data.size()) {
    uint8_t byte = data[i];
    if (byte == kMarker) {
      // 90h 00h never becomes the byte a run repeats, so every marker byte is written on its own.
      packed.push_back(kMarker);
      packed.push_back(0);
      ++i;
      continue;
    }
    size_t length = 1;
    while (i + length < data.size() && data[i + length] == byte) ++length;
    packed.push_back(byte);
    size_t copies = length - 1;
    while (copies > 0) {
      if (copies == 1) {
        packed.push_back(byte);
        break;
      }
      // 90h n writes n - 1 further copies.
      size_t take = copies < 254 ? copies : 254;
      packed.push_back(kMarker);
      packed.push_back(static_cast<uint8_t>(take + 1));
      copies -= take;
    }
    i += length;
  }
  return packed;
}

}  // namespace sfx
