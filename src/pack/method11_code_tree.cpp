/*
 * Counts the symbols a token list needs, rewrites matches where there are too many distinct ones,
 * and turns the counts into a Huffman code. The three steps run in that order and share one table
 * of uses: the second step updates it to fit the tokens it returns, and the tree must be built
 * from that table. Otherwise a rewritten match could need a symbol that has no code.
 */
#include "pack/method11_code_tree.h"

#include <algorithm>
#include <queue>

namespace sfx::method11 {

constexpr size_t kMaxTreeSymbols = 315;  // 628 tree words, what the decoder's tree holds

SymbolUses UsesOf(std::span<const uint8_t> data, const std::vector<Token>& tokens) {
  SymbolUses uses{};
  size_t position = 0;
  for (const Token& token : tokens) {
    // Distance 0 marks a run of literals, so each byte of the run counts, while a match counts
    // once whatever its length.
    if (token.distance == 0) {
      for (size_t i = 0; i < token.length; ++i) ++uses[data[position + i]];
    } else {
      ++uses[MatchSymbol(token.length)];
    }
    position += token.length;
  }
  // This also keeps the tree from being empty when there are no tokens; BuildCodeTree needs at
  // least one symbol for its root pair.
  uses[kEndSymbol] = 1;
  return uses;
}

std::vector<Token> FitSymbolBudget(std::vector<Token> tokens, SymbolUses& uses) {
  auto used = [](size_t n) { return n != 0; };
  const auto literals = static_cast<size_t>(std::count_if(uses.begin(), uses.begin() + kEndSymbol, used));
  const auto lengths = static_cast<size_t>(std::count_if(uses.begin() + kEndSymbol + 1, uses.end(), used));
  // Cannot wrap: with all 256 byte values used, 315 - 256 - 1 still leaves 58 lengths.
  const size_t lengthBudget = kMaxTreeSymbols - literals - 1;
  if (lengths <= lengthBudget) return tokens;

  std::array<bool, kMaxMatch + 1> kept{};
  kept[3] = kept[4] = kept[5] = true;
  std::vector<unsigned> byUse;
  for (unsigned length = 6; length <= kMaxMatch; ++length) {
    if (uses[MatchSymbol(length)] != 0) byUse.push_back(length);
  }
  // Stable, so among equally used lengths the shorter is kept first.
  std::stable_sort(byUse.begin(), byUse.end(), [&](unsigned a, unsigned b) {
    return uses[MatchSymbol(a)] > uses[MatchSymbol(b)];
  });
  // Three places are held back for 3, 4 and 5 even if no token uses them: a budget of 58 admits 55
  // others.
  for (size_t i = 0; i < byUse.size() && i + 3 < lengthBudget; ++i) kept[byUse[i]] = true;

  std::fill(uses.begin() + kEndSymbol + 1, uses.end(), 0);
  std::vector<Token> fitted;
  fitted.reserve(tokens.size() + tokens.size() / 8);
  for (const Token& token : tokens) {
    if (token.distance == 0) {
      fitted.push_back(token);
      continue;
    }
    unsigned left = token.length;
    while (left != 0) {
      // Takes the longest kept part that leaves either nothing or enough for another match. With 6
      // kept but not 7, a 7 splits into 4 and 3, since 6 would leave 1 and 5 would leave 2.
      unsigned part = left;
      while (!kept[part] || (left - part != 0 && left - part < kMinMatch)) --part;
      fitted.push_back({static_cast<uint16_t>(part), token.distance});
      ++uses[MatchSymbol(part)];
      left -= part;
    }
  }
  return fitted;
}

CodeTree BuildCodeTree(const SymbolUses& uses) {
  struct Pair {
    int32_t child[2];  // a symbol, or -1 - pair number
  };
  std::vector<Pair> pairs;
  using Item = std::pair<size_t, int32_t>;  // weight, symbol or -1 - pair number
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  for (unsigned symbol = 0; symbol < kSymbolCount; ++symbol) {
    if (uses[symbol] != 0) queue.push({uses[symbol], static_cast<int32_t>(symbol)});
  }
  if (queue.size() == 1) {
    // One symbol still needs a pair: both of its words lead to it.
    const Item only = queue.top();
    pairs.push_back({{only.second, only.second}});
  }
  while (queue.size() > 1) {
    const Item zero = queue.top();
    queue.pop();
    const Item one = queue.top();
    queue.pop();
    pairs.push_back({{zero.second, one.second}});
    queue.push({zero.first + one.first, -1 - static_cast<int32_t>(pairs.size() - 1)});
  }

  CodeTree tree;
  const size_t wordCount = pairs.size() * 2;
  tree.words.resize(wordCount);
  for (size_t pair = 0; pair < pairs.size(); ++pair) {
    for (unsigned bit = 0; bit < 2; ++bit) {
      const int32_t child = pairs[pair].child[bit];
      // Words below wordCount are the index of a pair's first word, the rest are wordCount plus a
      // symbol. With 2 pairs, wordCount is 4, so symbol 65 is stored as 69 and pair 1 as 2.
      tree.words[pair * 2 + bit] = static_cast<uint16_t>(child >= 0 ? wordCount + static_cast<size_t>(child)
                                                                    : static_cast<size_t>(-1 - child) * 2);
    }
  }
  struct Walk {
    size_t pair;
    uint64_t bits;
    uint8_t length;
  };
  std::vector<Walk> pending{{pairs.size() - 1, 0, 0}};
  while (!pending.empty()) {
    const Walk walk = pending.back();
    pending.pop_back();
    for (unsigned bit = 0; bit < 2; ++bit) {
      const int32_t child = pairs[walk.pair].child[bit];
      // Each step down adds its bit above the earlier ones, so the path 1, 1, 0 gives bits 3 with
      // length 3.
      const uint64_t bits = walk.bits | uint64_t{bit} << walk.length;
      const uint8_t length = static_cast<uint8_t>(walk.length + 1);
      if (child >= 0) {
        // A lone symbol is reached by both words; the 0 word gives its code.
        if (tree.codeLength[static_cast<size_t>(child)] == 0) {
          tree.codeBits[static_cast<size_t>(child)] = bits;
          tree.codeLength[static_cast<size_t>(child)] = length;
        }
      } else {
        pending.push_back({static_cast<size_t>(-1 - child), bits, length});
      }
    }
  }
  return tree;
}

}  // namespace sfx::method11
