#include "decoders/method10_rules.h"

#include <bit>
#include <cstring>

namespace sfx {

namespace {

// Ages every entry from first to last by one, up to the first of age 1, and returns that entry
// untouched, or 0 if there is none. Eight ages a step.
uint16_t AgeUpToOne(uint8_t* age, uint16_t first, uint16_t last) {
  unsigned entry = first;
  for (; entry + 8 <= last + 1u; entry += 8) {
    uint64_t ages;
    std::memcpy(&ages, age + entry, sizeof ages);
    const uint64_t ones = M10AgeOnes(ages);
    if (ones != 0) {
      // Only the lowest flag is sure, and it is the one wanted; the ages before it are at least 2.
      const unsigned before = static_cast<unsigned>(std::countr_zero(ones)) / 8;
      ages -= kLowBytes & ((uint64_t{1} << 8 * before) - 1);
      std::memcpy(age + entry, &ages, sizeof ages);
      return static_cast<uint16_t>(entry + before);
    }
    ages -= kLowBytes;  // every age is at least 2: no byte borrows from the next
    std::memcpy(age + entry, &ages, sizeof ages);
  }
  for (; entry <= last; ++entry) {
    if (age[entry] == 1) return static_cast<uint16_t>(entry);
    --age[entry];
  }
  return 0;
}

}  // namespace

uint16_t M10RecycleSweep(uint8_t* age, uint16_t& sweepHand) {
  const uint16_t hand = sweepHand;
  uint16_t one = AgeUpToOne(age, static_cast<uint16_t>(hand + 1), kMethod10EntryCount);
  if (one == 0) one = AgeUpToOne(age, 1, hand);
  if (one != 0) {
    sweepHand = one;
    return one;
  }
  // All aged once round to the hand, which stays: the first of the lowest age, as the ages kept
  // their order.
  unsigned lowestAge = 257;
  uint16_t victim = 0;
  uint16_t entry = hand;
  do {
    entry = entry == kMethod10EntryCount ? 1 : entry + 1;
    if (age[entry] < lowestAge) {
      lowestAge = age[entry];
      victim = entry;
    }
  } while (entry != hand);
  return victim;
}

}  // namespace sfx
