// What the method-11 parses produce and the prices they weigh: literal runs and matches over the
// member's bytes, with the exact bit cost of a distance at a position.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "decoders/method11_prefix_code.h"

namespace sfx::method11 {

inline constexpr unsigned kMinMatch = 3;
inline constexpr unsigned kMaxMatch = 255;
inline constexpr unsigned kEndSymbol = 256;
inline constexpr unsigned kMatchLengthBias = 254;
inline constexpr unsigned kSymbolCount = 510;
inline constexpr size_t kMaxLiteralRun = 0xFFFF;
// Before the data the decoder reads spaces; the closest of them are enough for any match.
inline constexpr size_t kLeadingSpaces = kMaxMatch + kMinMatch;
inline constexpr size_t kWindowSize = 8192;

// A match of `length` bytes from `distance` back, or with distance 0 a run of `length` literals,
// the member's next bytes: a run keeps a long stretch of literals down to one token.
struct Token {
  uint16_t length;
  uint16_t distance;
};

struct Match {
  unsigned length;
  unsigned distance;
};

// Prices are in sixteenths of a bit, finer than whole code lengths.
inline constexpr uint32_t kBitPrice = 16;

// The price of each symbol.
using SymbolPrices = std::array<uint32_t, kSymbolCount>;

inline uint32_t OutputCountAt(size_t position) {
  return static_cast<uint32_t>(std::min<size_t>(position + 60, 0xFFFF));
}

// Past the first 4036 bytes every distance has 7 extra bits.
inline unsigned ExtraBitsAt(size_t position) {
  return position >= 4096 - 60 ? 7 : ExtraBitCount(OutputCountAt(position));
}

inline size_t LargestDistanceAt(size_t position) { return size_t{64} << ExtraBitsAt(position); }

inline unsigned DistanceBits(size_t position, unsigned distance) {
  const unsigned extraBits = ExtraBitsAt(position);
  return kPrefixCodes[(distance - 1u) >> extraBits].length + extraBits;
}

}  // namespace sfx::method11
