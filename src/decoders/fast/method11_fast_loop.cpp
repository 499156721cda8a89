#include "decoders/method11_fast_loop.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "decoders/method11_lookup_paths.h"
#include "decoders/method11_prefix_code.h"

namespace sfx {

namespace {

constexpr uint16_t kEndSymbol = 256;
constexpr uint16_t kMatchLengthBias = 254;
constexpr uint32_t kLookupMask = (1u << kM11LookupBits) - 1;

// A fastTable entry: the bits its codes take in the low byte, so that the bit buffer shifts by the
// entry itself; from bit 8 the literal bytes (the first lowest), the match length (bits 8-15) or the
// pair a longer code leads to; how many literals in bits 24-25, or a flag for a match or a pair.
// Zero: a code the loop leaves to the bit-at-a-time path (the end symbol, or longer than it walks).
constexpr unsigned kValueShift = 8;
constexpr unsigned kLiteralCountShift = 24;
constexpr uint32_t kLiteralCountMask = 3u << kLiteralCountShift;
constexpr uint32_t kMatchFlag = 1u << 26;
constexpr uint32_t kSubtreeFlag = 1u << 27;
// A match whose length code leaves the whole of a distance prefix code in the lookup: the entry's
// low byte counts both codes, the prefix is in bits 16-21, and the length code alone in bits 28-31.
constexpr uint32_t kPrefixFlag = 1u << 22;
constexpr unsigned kPrefixShift = 16;
constexpr unsigned kLengthCodeShift = 28;
constexpr uint32_t kCodeBitsMask = 0xFF;
// The longest code the loop walks on from such a pair: with the prefix and extra bits it leaves, of
// the 56 bits a refill gives, the 12 that the next lookup reads before the next refill.
constexpr unsigned kLongestWalkedCode = 29;
// The widest distances: every match of a call that starts with this much output behind it.
constexpr unsigned kMostExtraBits = 7;
constexpr uint32_t kWideFrom = 64u << (kMostExtraBits - 1);
// A match this long or shorter is copied without a loop.
constexpr unsigned kShortMatch = 32;

constexpr uint32_t LiteralEntry(unsigned bytes, unsigned count, unsigned codeBits) {
  return codeBits | bytes << kValueShift | count << kLiteralCountShift;
}

// For each 8-bit look-ahead, the prefix code's length in the low byte and the prefix above it.
inline constexpr std::array<uint16_t, 256> kPrefixStep = [] {
  std::array<uint16_t, 256> steps{};
  for (unsigned lookAhead = 0; lookAhead < 256; ++lookAhead) {
    const unsigned prefix = method11::PrefixValue[lookAhead];
    steps[lookAhead] = static_cast<uint16_t>(method11::PrefixLength[prefix] | prefix << 8);
  }
  return steps;
}();

// Copies whole words, reading each after the word before it is written; up to seven bytes past
// `count` are written too, which the room allows and later bytes overwrite.
inline void CopyWords(uint8_t* out, const uint8_t* source, unsigned count) {
  for (unsigned done = 0; done < count; done += 8) {
    uint64_t word;
    std::memcpy(&word, source + done, sizeof word);
    std::memcpy(out + done, &word, sizeof word);
  }
}

// Four words without a loop test, as most matches are short, then the rest; the source must not
// overlap the first word written.
inline void CopyShortFirst(uint8_t* out, const uint8_t* source, unsigned length) {
  for (unsigned done = 0; done < kShortMatch; done += 8) {
    uint64_t word;
    std::memcpy(&word, source + done, sizeof word);
    std::memcpy(out + done, &word, sizeof word);
  }
  if (length > kShortMatch) CopyWords(out + kShortMatch, source + kShortMatch, length - kShortMatch);
}

// A match of `length` bytes from `distance` back; the room holds kShortMatch bytes more than the
// match, and the bytes written past the match are written over by what follows.
inline uint8_t* CopyMatch(uint8_t* out, const uint8_t* history, const uint8_t* wrapped, unsigned distance,
                          unsigned length) {
  const uint8_t* source = Method11MatchSource(history, wrapped, out, distance);
  if (distance >= 8) [[likely]] {
    CopyShortFirst(out, source, length);
  } else if (distance == 1) {
    const uint64_t repeated = source[0] * uint64_t{0x0101010101010101};
    for (unsigned done = 0; done < length; done += 8) std::memcpy(out + done, &repeated, 8);
  } else {
    for (unsigned i = 0; i < length; ++i) out[i] = source[i];
  }
  return out + length;
}

// Uses the bits of a code: `held` follows the bit-at-a-time reading, which takes two bytes whenever
// a code needs a bit and none is held.
inline void TakeCodeBits(unsigned codeBits, uint64_t& acc, unsigned& accBits, unsigned& held) {
  held = (held - codeBits) & 15;
  acc >>= codeBits;
  accBits -= codeBits;
}

// Writes the one or two literals of a fastTable entry and uses their bits.
inline void TakeLiterals(uint32_t entry, uint8_t*& out, uint64_t& acc, unsigned& accBits, unsigned& held) {
  const uint16_t literals = static_cast<uint16_t>(entry >> kValueShift);
  std::memcpy(out, &literals, sizeof literals);
  out += entry >> kLiteralCountShift & 3;
  TakeCodeBits(entry & kCodeBitsMask, acc, accBits, held);
}

// The bits come from a 64-bit word refilled without a branch at every step. The bit-at-a-time
// reading takes two bytes whenever a code needs a bit and none is held, and one byte before a
// prefix (fewer than 8 held) or extra bits (fewer than needed held); `held` follows those rules, and
// the bytes it implies are worked out from it when the loop ends. kWide: every match of the call
// has the widest extra bits.
template <bool kWide>
void FastLoop(const Method11State& state, const uint8_t*& inPosition, const uint8_t* inEnd, uint8_t*& outPosition,
              const uint8_t* outEnd, const uint8_t* callStart, uint16_t entryCount, uint32_t& bits,
              unsigned& heldBits) {
  // Locals, not the callers' variables: the bytes written could otherwise alias them.
  const uint8_t* in = inPosition;
  uint8_t* out = outPosition;
  unsigned held = heldBits;
  const uint32_t* const fastTable = state.fastTable;
  const uint16_t* const tree = state.tree;
  const uint8_t* const history = state.history;
  const uint8_t* const wrapped = history + state.historyShift;
  const uint8_t* const start = in;
  const unsigned heldAtStart = held;
  uint64_t acc = bits;  // the stream from the current bit on; clear above accBits
  unsigned accBits = held;
  const uint8_t* next = in;  // the first byte not yet in acc
  // A step uses at most 29 + 8 + 7 bits, so acc (56 bits or more after a refill) always covers the
  // held bits, and the bytes taken never pass `next`.
  auto refill = [&] {
    uint64_t word;
    std::memcpy(&word, next, sizeof word);
    acc |= word << accBits;
    next += (63 - accBits) >> 3;
    accBits |= 56;
  };
  refill();
  // The entry of the next code, looked up as soon as its bits are known; a refill adds bits only
  // above the 12 it was looked up from.
  uint32_t entry = fastTable[acc & kLookupMask];
  while (inEnd - next >= kM11FastInput && outEnd - out >= kM11FastRoom) {
    if (entry & kLiteralCountMask) {
      // Up to three lookups of literals from one refill: they take at most 36 of its 56 bits, leave
      // the 12 of the next lookup, and write six bytes of the room.
      TakeLiterals(entry, out, acc, accBits, held);
      entry = fastTable[acc & kLookupMask];
      if (entry & kLiteralCountMask) {
        TakeLiterals(entry, out, acc, accBits, held);
        entry = fastTable[acc & kLookupMask];
        if (entry & kLiteralCountMask) {
          TakeLiterals(entry, out, acc, accBits, held);
          entry = fastTable[acc & kLookupMask];
        }
      }
      refill();
      continue;
    }
    unsigned codeBits = entry & kCodeBitsMask;
    unsigned length;
    unsigned prefix;
    if (entry & kMatchFlag) {
      length = entry >> kValueShift & 0xFF;
      if (length + kShortMatch > static_cast<size_t>(outEnd - out)) break;
      if (entry & kPrefixFlag) {
        const unsigned lengthBits = entry >> kLengthCodeShift;
        held = (held - lengthBits) & 15;
        if (held < 8) held += 8;
        held -= codeBits - lengthBits;
        acc >>= codeBits;
        accBits -= codeBits;
        prefix = entry >> kPrefixShift & 63;
        goto extraBitsStep;
      }
    } else if (entry & kSubtreeFlag) {
      uint16_t word;
      unsigned node = entry >> kValueShift & 0xFFFF;
      do {
        word = tree[node + (acc >> codeBits & 1)];
        node = word;
        ++codeBits;
      } while (!(word & kM11LeafFlag) && codeBits < kLongestWalkedCode);
      if (!(word & kM11LeafFlag)) break;
      const unsigned symbol = word & static_cast<uint16_t>(~kM11LeafFlag);
      if (symbol == kEndSymbol) break;
      if (symbol < kEndSymbol) {
        *out++ = static_cast<uint8_t>(symbol);
        TakeCodeBits(codeBits, acc, accBits, held);
        refill();
        entry = fastTable[acc & kLookupMask];
        continue;
      }
      length = symbol - kMatchLengthBias;
      // The match and the words its copy writes past it must fit; the bit-at-a-time path takes the
      // ones that do not, with their room rule.
      if (length + kShortMatch > static_cast<size_t>(outEnd - out)) break;
    } else {
      break;
    }
    TakeCodeBits(codeBits, acc, accBits, held);
    if (held < 8) held += 8;
    {
      const uint32_t step = kPrefixStep[acc & 0xFF];
      const unsigned prefixBits = step & kCodeBitsMask;
      held -= prefixBits;
      acc >>= prefixBits;
      accBits -= prefixBits;
      prefix = step >> 8;
    }
  extraBitsStep:
    unsigned extraBits = kMostExtraBits;
    if constexpr (!kWide) {
      const uint32_t outputCount = entryCount + static_cast<uint32_t>(out - callStart);
      const int widthAboveTable = static_cast<int>(std::bit_width(outputCount)) - 6;
      extraBits = widthAboveTable <= 0 ? 0 : widthAboveTable >= 7 ? 7 : widthAboveTable;
    }
    if (held < extraBits) held += 8;
    const unsigned extra = static_cast<unsigned>(acc) & ((1u << extraBits) - 1);
    held -= extraBits;
    acc >>= extraBits;
    accBits -= extraBits;
    const unsigned distance = (prefix << extraBits) + extra + 1;
    entry = fastTable[acc & kLookupMask];
    out = CopyMatch(out, history, wrapped, distance, length);
    refill();
  }
  // The bits used since the start, and the ones now held less those held then, are the bytes taken.
  const size_t usedBits = static_cast<size_t>(next - start) * 8 + heldAtStart - accBits;
  in = start + (usedBits + held - heldAtStart) / 8;
  bits = static_cast<uint32_t>(acc & ((uint64_t{1} << held) - 1));
  inPosition = in;
  outPosition = out;
  heldBits = held;
}

}  // namespace

void Method11PrepareFastLoop(Method11State& state) {
  // A leaf fills each index its code begins, a pair reached after all the bits fills its one index.
  std::memset(state.fastTable, 0, sizeof state.fastTable);
  ForEachLookupPath(
      state,
      [&](unsigned symbol, uint16_t bits, unsigned depth) {
        if (symbol == kEndSymbol) return;
        if (symbol < kEndSymbol) {
          const uint32_t entry = LiteralEntry(symbol, 1, depth);
          for (unsigned index = bits; index <= kLookupMask; index += 1u << depth) state.fastTable[index] = entry;
          return;
        }
        const uint32_t match = (symbol - kMatchLengthBias) << kValueShift | kMatchFlag | depth << kLengthCodeShift;
        for (unsigned index = bits; index <= kLookupMask; index += 1u << depth) {
          const unsigned prefix = method11::PrefixValue[index >> depth & 0xFF];
          const unsigned prefixBits = method11::PrefixLength[prefix];
          state.fastTable[index] = depth + prefixBits <= kM11LookupBits
                                       ? match | (depth + prefixBits) | prefix << kPrefixShift | kPrefixFlag
                                       : match | depth;
        }
      },
      [&](uint16_t node, uint16_t bits) {
        state.fastTable[bits] = kM11LookupBits | static_cast<uint32_t>(node) << kValueShift | kSubtreeFlag;
      });
  // Where a literal's code leaves room in the lookup for the whole of a second literal's, the pair.
  // The second code's index is below the first's, so going down reads singles only.
  for (uint32_t index = kLookupMask + 1; index-- != 0;) {
    const uint32_t first = state.fastTable[index];
    if ((first & kLiteralCountMask) == 0) continue;
    const unsigned firstLength = first & kCodeBitsMask;
    const uint32_t second = state.fastTable[index >> firstLength];
    const unsigned secondLength = second & kCodeBitsMask;
    if ((second & kLiteralCountMask) == 0 || secondLength > kM11LookupBits - firstLength) continue;
    state.fastTable[index] = LiteralEntry((first >> kValueShift & 0xFF) | (second >> kValueShift & 0xFF) << 8, 2,
                                          firstLength + secondLength);
  }
}

void Method11FastLoop(const Method11State& state, const uint8_t*& in, const uint8_t* inEnd, uint8_t*& out,
                      const uint8_t* outEnd, const uint8_t* callStart, uint16_t entryCount, uint32_t& bits,
                      unsigned& held) {
  if (entryCount >= kWideFrom) {
    FastLoop<true>(state, in, inEnd, out, outEnd, callStart, entryCount, bits, held);
  } else {
    FastLoop<false>(state, in, inEnd, out, outEnd, callStart, entryCount, bits, held);
  }
}

}  // namespace sfx
