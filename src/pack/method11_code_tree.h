// The code tree of a method-11 member: the symbols its tokens use, cut to what the decoder's tree
// holds, and a Huffman code over them laid out as the tree words the decoder walks.
#pragma once

#include <span>
#include <vector>

#include "pack/method11_tokens.h"

namespace sfx::method11 {

using SymbolUses = std::array<size_t, kSymbolCount>;

inline unsigned MatchSymbol(unsigned length) { return length + kMatchLengthBias; }

// The end symbol counts once.
SymbolUses UsesOf(std::span<const uint8_t> data, const std::vector<Token>& tokens);

// The tree holds at most 315 symbols. When literals, end and lengths together are more, only the
// most used lengths are kept (with 3, 4 and 5, from which every length can be summed), and other
// matches are split into kept lengths at the same distance, which stays in reach further on.
// uses: those of tokens on entry, those of the tokens returned on return.
std::vector<Token> FitSymbolBudget(std::vector<Token> tokens, SymbolUses& uses);

struct CodeTree {
  std::vector<uint16_t> words;                    // pairs, root pair last
  std::array<uint64_t, kSymbolCount> codeBits{};  // first bit as bit 0
  std::array<uint8_t, kSymbolCount> codeLength{};
};

// Huffman over the symbols used. Pairs are numbered in the order they are made, so the root is last.
CodeTree BuildCodeTree(const SymbolUses& uses);

}  // namespace sfx::method11
