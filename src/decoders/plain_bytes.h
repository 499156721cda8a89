// Bytes of a decoded string written up to the next marker of the run stage, eight at a time. A word
// read from memory has its first byte lowest.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace sfx {

static_assert(std::endian::native == std::endian::little);

inline constexpr uint64_t kLowBytes = 0x0101010101010101u;
inline constexpr uint64_t kHighBits = 0x8080808080808080u;
inline constexpr uint8_t kRunMarker = 0x90;

// The flags (high bits) of the bytes of a word that equal value. Only the lowest flag is sure: a
// false one lies above a true one, so the word holds such a byte exactly when a flag is set.
template <uint8_t value>
inline uint64_t ByteFlags(uint64_t word) {
  const uint64_t other = word ^ (kLowBytes * value);
  return (other - kLowBytes) & ~other & kHighBits;
}

// Where the first marker lies among the eight bytes of a word, or 8 where there is none.
inline unsigned FirstMarker(uint64_t word) {
  const uint64_t markers = ByteFlags<kRunMarker>(word);
  return markers == 0 ? 8 : static_cast<unsigned>(std::countr_zero(markers)) / 8;
}

// Copies the string's next bytes up to the first marker, at most `most` of them, and returns how many.
// The string is the last `depth` bytes before stackEnd, with at least eight bytes of stack before
// stackEnd. Where the room allows, whole words are written, and the bytes past the copied ones are
// written over by what follows.
inline uint16_t CopyPlain(const uint8_t* stackEnd, uint16_t depth, uint16_t most, uint8_t* out,
                          uint16_t room) {
  const uint8_t* const next = stackEnd - depth;
  uint16_t plain = 0;
  for (;;) {
    const unsigned readable = depth - plain;
    uint64_t word;
    if (readable >= 8) {
      std::memcpy(&word, next + plain, sizeof word);
    } else {
      // The string's last bytes, read as the last word of the stack and moved down.
      std::memcpy(&word, stackEnd - 8, sizeof word);
      word >>= 8 * (8 - readable);
    }
    const unsigned beforeMarker = FirstMarker(word);
    const unsigned wanted = std::min(most - plain, 8);
    const unsigned count = beforeMarker < wanted ? beforeMarker : wanted;
    if (room - plain >= 8) {
      std::memcpy(out + plain, &word, sizeof word);
    } else {
      for (unsigned i = 0; i < count; ++i) out[plain + i] = static_cast<uint8_t>(word >> 8 * i);
    }
    plain = static_cast<uint16_t>(plain + count);
    if (count != 8 || plain == most) return plain;
  }
}

}  // namespace sfx
