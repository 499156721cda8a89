// Hash chains over the 8192-byte window of method 11: for a position, the matches that each reach
// further than the one before, each the nearest of its length. The chains link positions of the
// same four bytes; the nearest source of the same three bytes is kept apart, since only the nearest
// 3-byte match is ever worth its distance.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "pack/method11_tokens.h"

namespace sfx::method11 {

class MatchFinder {
 public:
  // text: the leading spaces and the member's bytes, up to where matches must end. Positions
  // from firstSource on become match sources. hashBytes (3 or 4) is the shortest match found;
  // chainSteps and niceLength bound the search: a match of niceLength ends it.
  MatchFinder(std::span<const uint8_t> text, size_t firstSource, unsigned hashBytes,
              unsigned chainSteps, unsigned niceLength);

  // Makes every position before end a match source.
  void InsertUpTo(size_t end) {
    const size_t last = text_.size() >= 4 ? text_.size() - 3 : 0;
    for (; inserted_ < end && inserted_ < last; ++inserted_) {
      uint32_t key;
      std::memcpy(&key, text_.data() + inserted_, 4);
      uint32_t& head = head_[Hash4(key)];
      // Chosen without a branch: whether the source before is in the window is hard to foretell.
      const size_t gap = std::min<size_t>(inserted_ + 1 - head, kBeyondWindow);
      previous_[inserted_ & kChainMask] = static_cast<uint16_t>(head == 0 ? kBeyondWindow : gap);
      head = static_cast<uint32_t>(inserted_ + 1);
      if (hashBytes_ == 3) nearest3_[Hash3(key)] = static_cast<uint32_t>(inserted_ + 1);
    }
  }

  // Every length up to the longest found is then best taken from the first match that reaches it.
  void Find(size_t at, size_t largestDistance, std::vector<Match>& matches) const {
    Find(at, largestDistance, matches, chainSteps_);
  }
  // The same looking at chainSteps sources in place of the finder's own bound.
  void Find(size_t at, size_t largestDistance, std::vector<Match>& matches, unsigned chainSteps) const;

 private:
  // One slot per position of the window: a Find at a position reads only the links of sources
  // within the window before it, which no source inserted up to that position has overwritten.
  static constexpr unsigned kChainSlots = kWindowSize;
  static constexpr size_t kChainMask = kChainSlots - 1;
  // The gap to a source that is farther back than the window, or that there is none.
  static constexpr size_t kBeyondWindow = kWindowSize + 1;
  static constexpr unsigned kHash4Bits = 16;
  static constexpr unsigned kHash3Bits = 14;

  static uint32_t Hash4(uint32_t key) { return (key * 2654435761u) >> (32 - kHash4Bits); }
  static uint32_t Hash3(uint32_t key) { return ((key & 0xFFFFFF) * 2654435761u) >> (32 - kHash3Bits); }

  std::span<const uint8_t> text_;
  unsigned hashBytes_;
  unsigned chainSteps_;
  unsigned niceLength_;
  std::vector<uint32_t> head_;      // position + 1 of the newest source per hash, 0 for none
  // How far before each source the previous one of the same hash is, kBeyondWindow for none
  // within the window: small enough that the chains stay in the nearest cache.
  std::vector<uint16_t> previous_;
  std::vector<uint32_t> nearest3_;  // position + 1 of the newest source per 3-byte hash
  size_t inserted_ = 0;
};

}  // namespace sfx::method11
