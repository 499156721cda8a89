#include "support/block_harness.h"

#include <algorithm>

namespace sfx::test {

HarnessResult RunBlockDecoder(const BlockCall& call, std::span<const uint8_t> packed,
                              const std::function<size_t()>& nextChunk,
                              const std::function<uint16_t()>& nextRoom, HarnessLimits limits) {
  HarnessResult result;
  size_t readTotal = 0;
  std::vector<uint8_t> chunk;
  size_t offset = 0;
  size_t remaining = 0;
  uint16_t lastFlag = 0;
  int idle = 0;
  std::vector<uint8_t> room(65536);
  for (;;) {
    if (remaining == 0) {
      size_t want = std::min<size_t>(std::max<size_t>(nextChunk(), 1), packed.size() - readTotal);
      want = std::min<size_t>(want, 65024);
      chunk.assign(packed.begin() + readTotal, packed.begin() + readTotal + want);
      readTotal += want;
      offset = 0;
      remaining = want;
      if (want == 0 || readTotal == packed.size()) lastFlag = 1;
    }
    uint16_t inCount = static_cast<uint16_t>(remaining);
    uint16_t outCount = std::max<uint16_t>(nextRoom(), 1);
    uint16_t offered = inCount;
    uint8_t done = call(chunk.data() + offset, &inCount, room.data(), &outCount, lastFlag);
    ++result.calls;
    if (inCount > offered) return result;  // consumed more than offered: the caller's test fails
    result.output.insert(result.output.end(), room.begin(), room.begin() + outCount);
    if (done == 1) {
      result.completed = true;
      return result;
    }
    idle = (inCount == 0 && outCount == 0) ? idle + 1 : 0;
    if (idle > limits.maxIdleCalls) {
      result.stalled = true;
      return result;
    }
    if (result.output.size() > limits.maxOutput) return result;
    offset += inCount;
    remaining -= inCount;
  }
}

HarnessResult RunBlockDecoder(const BlockCall& call, std::span<const uint8_t> packed, size_t chunk,
                              uint16_t room, HarnessLimits limits) {
  return RunBlockDecoder(
      call, packed, [chunk] { return chunk; }, [room] { return room; }, limits);
}

}  // namespace sfx::test
