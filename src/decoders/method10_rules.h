// The dictionary rules of method 10 that both decoding loops follow: modes, ages, the code width and
// the recycling sweep that picks a slot once the dictionary is full.
#pragma once

#include <cstdint>

#include "decoders/method10_state.h"
#include "decoders/plain_bytes.h"

namespace sfx {

inline constexpr uint8_t kM10FlaggedMode = 1;
inline constexpr uint8_t kM10SharedMode = 0;
inline constexpr int16_t kM10SharedModeThreshold = 375;  // entry codes among the last 500 that select shared mode
inline constexpr uint8_t kM10AgeUsed = 4;
inline constexpr uint8_t kM10AgeNew = 2;
inline constexpr uint16_t kM10StackSize = kMethod10EntryCount + 1;

inline uint16_t M10WidthLimit(uint8_t codeWidth, uint8_t mode) {
  return static_cast<uint16_t>((1u << codeWidth) - (mode == kM10SharedMode ? 256u : 0u));
}

// The flags (high bits) of the bytes of age 1 in a word of ages; only the lowest flag is sure.
inline uint64_t M10AgeOnes(uint64_t ages) { return ByteFlags<1>(ages); }

// Picks the slot for a new entry once the dictionary is full: the first entry of lowest age after the
// hand, stopping early at an entry that has aged out. Every entry passed ages by one. Ages run from 1
// to 4 (new entries get 2, used ones 4, a sweep stops at the first 1 or leaves all at least 1), so the
// first age of 1 after the hand is the lowest. The slot's own age is left for the caller to set.
uint16_t M10RecycleSweep(uint8_t* age, uint16_t& sweepHand);

}  // namespace sfx
