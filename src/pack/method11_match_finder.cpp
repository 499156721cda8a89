#include "pack/method11_match_finder.h"

#include <algorithm>
#include <bit>

namespace sfx::method11 {

namespace {

uint32_t Load32(const uint8_t* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, 4);
  return value;
}

// Bytes a and b have in common from the start, up to limit.
size_t CommonLength(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t length = 0;
  while (length + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + length, 8);
    std::memcpy(&y, b + length, 8);
    if (x != y) return length + static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
    length += 8;
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

}  // namespace

MatchFinder::MatchFinder(std::span<const uint8_t> text, size_t firstSource, unsigned hashBytes,
                         unsigned chainSteps, unsigned niceLength)
    : text_(text),
      hashBytes_(hashBytes),
      chainSteps_(chainSteps),
      niceLength_(niceLength),
      head_(size_t{1} << kHash4Bits, 0),
      previous_(kChainSlots, 0),
      nearest3_(hashBytes == 3 ? size_t{1} << kHash3Bits : 0, 0),
      inserted_(firstSource) {}

void MatchFinder::Find(size_t at, size_t largestDistance, std::vector<Match>& matches,
                       unsigned chainSteps) const {
  matches.clear();
  const size_t longest = std::min<size_t>(kMaxMatch, text_.size() - at);
  if (longest < hashBytes_ || at + 4 > text_.size()) return;
  const uint8_t* const current = text_.data() + at;
  uint32_t key;
  std::memcpy(&key, current, 4);
  // The next position's chain is most likely looked up next: its head is fetched meanwhile.
  if (at + 5 <= text_.size()) {
    uint32_t nextKey;
    std::memcpy(&nextKey, current + 1, 4);
    __builtin_prefetch(&head_[Hash4(nextKey)]);
  }
  size_t best = kMinMatch - 1;
  if (hashBytes_ == 3) {
    const uint32_t link = nearest3_[Hash3(key)];
    const size_t distance = at - (link - 1);
    if (link != 0 && distance <= largestDistance) {
      const size_t length = CommonLength(text_.data() + link - 1, current, longest);
      if (length >= kMinMatch) {
        best = length;
        matches.push_back({static_cast<unsigned>(length), static_cast<unsigned>(distance)});
        if (length >= niceLength_ || length == longest) return;
      }
    }
  }
  best = std::max<size_t>(best, 3);
  const uint32_t head = head_[Hash4(key)];
  if (head == 0) return;
  unsigned steps = chainSteps;
  // Held apart from the members, which the matches written could alias.
  const uint16_t* const gaps = previous_.data();
  // A longer match agrees on the bytes up to best: the four ending there are compared at once.
  uint32_t currentEnd = Load32(current + best - 3);
  for (size_t distance = at - (head - 1); distance <= largestDistance && steps-- > 0;) {
    const uint8_t* const source = current - distance;
    if (Load32(source + best - 3) == currentEnd) {
      const size_t length = CommonLength(source, current, longest);
      if (length > best) {
        best = length;
        matches.push_back({static_cast<unsigned>(length), static_cast<unsigned>(distance)});
        if (length >= niceLength_ || length == longest) break;
        currentEnd = Load32(current + best - 3);
      }
    }
    // A gap beyond the window ends the walk at the loop's test.
    distance += gaps[(at - distance) & kChainMask];
  }
}

}  // namespace sfx::method11
