#include "pack/run_encoder.h"

#include <memory>

namespace sfx {

namespace {
constexpr uint8_t kMarker = 0x90;
}

std::vector<uint8_t> RunEncode(std::span<const uint8_t> data) {
  // No byte takes more than two: the room is written through a plain pointer, then copied out.
  // Room left unwritten is never touched and so costs no memory.
  const std::unique_ptr<uint8_t[]> room(new uint8_t[2 * data.size() + 2]);
  uint8_t* out = room.get();
  const uint8_t* in = data.data();
  const uint8_t* const end = in + data.size();
  while (in < end) {
    const uint8_t byte = *in;
    if (byte == kMarker) {
      // 90h 00h never becomes the byte a run repeats, so every marker byte is written on its own.
      *out++ = kMarker;
      *out++ = 0;
      ++in;
      continue;
    }
    const uint8_t* runEnd = in + 1;
    while (runEnd < end && *runEnd == byte) ++runEnd;
    *out++ = byte;
    size_t copies = static_cast<size_t>(runEnd - in) - 1;
    while (copies > 0) {
      if (copies == 1) {
        *out++ = byte;
        break;
      }
      // 90h n writes n - 1 further copies.
      const size_t take = copies < 254 ? copies : 254;
      *out++ = kMarker;
      *out++ = static_cast<uint8_t>(take + 1);
      copies -= take;
    }
    in = runEnd;
  }
  return std::vector<uint8_t>(room.get(), out);
}

}  // namespace sfx
