// Both lookup tables of the method-11 decoder are filled from the same walk over the member's code
// tree: every path of up to kM11LookupBits bits from the root. A damaged tree with cycles only costs
// the same bounded walk.
#pragma once

#include <cstdint>

#include "decoders/method11_decoder.h"

namespace sfx {

inline constexpr uint16_t kM11LeafFlag = 0x8000;  // a tree word that is a leaf: 0x8000 + symbol

// leaf(symbol, bits, depth): the code of `depth` bits, first bit as bit 0 of `bits`, ends in symbol.
// deep(node, bits): the path of kM11LookupBits bits `bits` reaches the pair at `node`, no leaf yet.
template <class Leaf, class Deep>
void ForEachLookupPath(const Method11State& state, Leaf leaf, Deep deep) {
  struct Path {
    uint16_t node;
    uint16_t bits;
    uint8_t depth;
  };
  // Depth first, so at most one waiting sibling per level plus the two children just pushed.
  Path pending[kM11LookupBits + 2];
  unsigned top = 0;
  pending[top++] = {static_cast<uint16_t>(state.treeWords - 2), 0, 0};
  while (top != 0) {
    const Path path = pending[--top];
    for (unsigned bit = 0; bit < 2; ++bit) {
      const uint16_t word = state.tree[path.node + bit];
      const uint16_t bits = static_cast<uint16_t>(path.bits | bit << path.depth);
      const uint8_t depth = static_cast<uint8_t>(path.depth + 1);
      if (word & kM11LeafFlag) {
        leaf(static_cast<unsigned>(word & ~kM11LeafFlag), bits, unsigned{depth});
      } else if (depth < kM11LookupBits) {
        pending[top++] = {word, bits, depth};
      } else {
        deep(word, bits);
      }
    }
  }
}

}  // namespace sfx
