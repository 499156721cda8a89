// Drives a block decoder the way the expansion loop does, with chosen chunk sizes and rooms, so that
// decoder tests can show that every split of input and room gives the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace sfx::test {

// One block call: input, inCount, output, outCount, lastFlag (the WorkArea is bound by the caller).
using BlockCall = std::function<uint8_t(const uint8_t*, uint16_t*, uint8_t*, uint16_t*, uint16_t)>;

struct HarnessResult {
  std::vector<uint8_t> output;
  bool completed = false;  // the decoder answered member complete
  bool stalled = false;    // it kept answering "call again" without consuming or producing
  size_t calls = 0;
};

struct HarnessLimits {
  size_t maxOutput = size_t{1} << 26;  // stop a decoder that runs on past this many bytes
  int maxIdleCalls = 8;                // calls in a row with nothing consumed or produced
};

// nextChunk gives the size of each chunk read (at least 1; it is cut to what is left), nextRoom the
// room of each call (at least 1). Unconsumed input is offered again at the same addresses, as the
// expansion loop guarantees.
HarnessResult RunBlockDecoder(const BlockCall& call, std::span<const uint8_t> packed,
                              const std::function<size_t()>& nextChunk,
                              const std::function<uint16_t()>& nextRoom, HarnessLimits limits = {});

// The common case: fixed chunk size and room.
HarnessResult RunBlockDecoder(const BlockCall& call, std::span<const uint8_t> packed, size_t chunk,
                              uint16_t room, HarnessLimits limits = {});

}  // namespace sfx::test
