#include "pack/method11_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <queue>

#include "decoders/method11_prefix_code.h"

namespace sfx {

namespace {

using method11::ExtraBitCount;
using method11::kPrefixCodes;

constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 255;
constexpr unsigned kEndSymbol = 256;
constexpr unsigned kMatchLengthBias = 254;
constexpr unsigned kSymbolCount = 510;
constexpr size_t kMaxTreeSymbols = 315;  // 628 tree words, what the decoder's tree holds
// Before the data the decoder reads spaces; the closest of them are enough for any match.
constexpr size_t kLeadingSpaces = kMaxMatch + kMinMatch;
constexpr unsigned kHashBits = 15;
constexpr unsigned kChainSlots = 16384;  // more than the window, so no live link is overwritten
constexpr unsigned kMaxChainSteps = 256;
constexpr unsigned kParsePasses = 3;
constexpr size_t kParseBlock = size_t{1} << 16;

struct Token {
  uint16_t value;     // a literal byte, or a match length
  uint16_t distance;  // 0 for a literal
};

struct Match {
  unsigned length;
  unsigned distance;
};

uint32_t OutputCountAt(size_t position) {
  return static_cast<uint32_t>(std::min<size_t>(position + 60, 0xFFFF));
}

size_t LargestDistanceAt(size_t position) { return size_t{64} << ExtraBitCount(OutputCountAt(position)); }

unsigned DistanceBits(size_t position, unsigned distance) {
  const unsigned extraBits = ExtraBitCount(OutputCountAt(position));
  return kPrefixCodes[(distance - 1u) >> extraBits].length + extraBits;
}

class MatchFinder {
 public:
  explicit MatchFinder(const std::vector<uint8_t>& text)
      : text_(text), head_(size_t{1} << kHashBits, -1), previous_(kChainSlots, -1) {}

  // Makes every position before end a match source.
  void InsertUpTo(size_t end) {
    for (; inserted_ < end && inserted_ + kMinMatch <= text_.size(); ++inserted_) {
      const uint32_t hash = HashAt(inserted_);
      previous_[inserted_ % kChainSlots] = head_[hash];
      head_[hash] = static_cast<int32_t>(inserted_);
    }
  }

  // The matches at `at`, each longer than the one before and the nearest of its length: every
  // length up to the longest is then best taken from the first match that reaches it.
  void Find(size_t at, size_t largestDistance, std::vector<Match>& matches) const {
    matches.clear();
    const size_t longest = std::min<size_t>(kMaxMatch, text_.size() - at);
    if (longest < kMinMatch) return;
    const uint8_t* const current = text_.data() + at;
    size_t best = kMinMatch - 1;
    unsigned steps = kMaxChainSteps;
    for (int32_t candidate = head_[HashAt(at)]; candidate >= 0 && steps-- > 0;
         candidate = previous_[static_cast<size_t>(candidate) % kChainSlots]) {
      const size_t distance = at - static_cast<size_t>(candidate);
      if (distance > largestDistance) break;
      const uint8_t* const source = text_.data() + candidate;
      if (source[best] != current[best]) continue;
      size_t length = 0;
      while (length < longest && source[length] == current[length]) ++length;
      if (length > best) {
        best = length;
        matches.push_back({static_cast<unsigned>(length), static_cast<unsigned>(distance)});
        if (length == longest) break;
      }
    }
  }

 private:
  uint32_t HashAt(size_t at) const {
    const uint32_t key = text_[at] | text_[at + 1] << 8 | text_[at + 2] << 16;
    return (key * 2654435761u) >> (32 - kHashBits);
  }

  const std::vector<uint8_t>& text_;
  std::vector<int32_t> head_;
  std::vector<int32_t> previous_;
  size_t inserted_ = 0;
};

// Bits of each symbol under the current code; symbols not yet used are priced a little above the
// dearest used one.
using SymbolBits = std::array<uint32_t, kSymbolCount>;

// The cheapest parse under the given symbol prices: the cost of reaching each position is settled
// from the positions before it, trying a literal and every length of every match found. Blocks of
// kParseBlock bytes are parsed one after another, which bounds the memory of the costs.
std::vector<Token> CheapestParse(std::span<const uint8_t> data, const SymbolBits& bits) {
  std::vector<uint8_t> text;
  text.reserve(kLeadingSpaces + data.size());
  text.assign(kLeadingSpaces, ' ');
  text.insert(text.end(), data.begin(), data.end());
  MatchFinder finder(text);

  constexpr uint32_t kUnreached = UINT32_MAX;
  std::vector<uint32_t> cost;
  std::vector<Token> reachedBy;
  std::vector<Match> matches;
  std::vector<Token> tokens;
  for (size_t blockStart = 0; blockStart < data.size(); blockStart += kParseBlock) {
    const size_t blockSize = std::min(kParseBlock, data.size() - blockStart);
    cost.assign(blockSize + 1, kUnreached);
    reachedBy.assign(blockSize + 1, Token{});
    cost[0] = 0;
    for (size_t offset = 0; offset < blockSize; ++offset) {
      const size_t position = blockStart + offset;
      const uint32_t here = cost[offset];
      const uint32_t literal = here + bits[data[position]];
      if (literal < cost[offset + 1]) {
        cost[offset + 1] = literal;
        reachedBy[offset + 1] = {data[position], 0};
      }
      const size_t at = position + kLeadingSpaces;
      finder.InsertUpTo(at);
      finder.Find(at, LargestDistanceAt(position), matches);
      const size_t blockLeft = blockSize - offset;
      unsigned length = kMinMatch;
      for (const Match& match : matches) {
        const uint32_t base = here + DistanceBits(position, match.distance);
        const unsigned longest = static_cast<unsigned>(std::min<size_t>(match.length, blockLeft));
        for (; length <= longest; ++length) {
          const uint32_t total = base + bits[length + kMatchLengthBias];
          if (total < cost[offset + length]) {
            cost[offset + length] = total;
            reachedBy[offset + length] = {static_cast<uint16_t>(length),
                                          static_cast<uint16_t>(match.distance)};
          }
        }
      }
    }
    const size_t blockFirstToken = tokens.size();
    for (size_t offset = blockSize; offset > 0;) {
      const Token token = reachedBy[offset];
      tokens.push_back(token);
      offset -= token.distance == 0 ? 1 : token.value;
    }
    std::reverse(tokens.begin() + static_cast<ptrdiff_t>(blockFirstToken), tokens.end());
  }
  return tokens;
}

unsigned SymbolOf(const Token& token) {
  return token.distance == 0 ? token.value : token.value + kMatchLengthBias;
}

std::array<size_t, kSymbolCount> UsesOf(const std::vector<Token>& tokens) {
  std::array<size_t, kSymbolCount> uses{};
  for (const Token& token : tokens) ++uses[SymbolOf(token)];
  uses[kEndSymbol] = 1;
  return uses;
}

// The tree holds at most 315 symbols. When literals, end and lengths together are more, only the most
// used lengths are kept (with 3, 4 and 5, from which every length can be summed), and other matches
// are split into kept lengths at the same distance, which stays in reach further on.
std::vector<Token> FitSymbolBudget(const std::vector<Token>& tokens) {
  const std::array<size_t, kSymbolCount> uses = UsesOf(tokens);
  auto used = [](size_t n) { return n != 0; };
  const auto literals = static_cast<size_t>(std::count_if(uses.begin(), uses.begin() + kEndSymbol, used));
  const auto lengths = static_cast<size_t>(std::count_if(uses.begin() + kEndSymbol + 1, uses.end(), used));
  const size_t lengthBudget = kMaxTreeSymbols - literals - 1;
  if (lengths <= lengthBudget) return tokens;

  std::array<bool, kMaxMatch + 1> kept{};
  kept[3] = kept[4] = kept[5] = true;
  std::vector<unsigned> byUse;
  for (unsigned length = 6; length <= kMaxMatch; ++length) {
    if (uses[length + kMatchLengthBias] != 0) byUse.push_back(length);
  }
  std::stable_sort(byUse.begin(), byUse.end(), [&](unsigned a, unsigned b) {
    return uses[a + kMatchLengthBias] > uses[b + kMatchLengthBias];
  });
  for (size_t i = 0; i < byUse.size() && i + 3 < lengthBudget; ++i) kept[byUse[i]] = true;

  std::vector<Token> fitted;
  fitted.reserve(tokens.size() + tokens.size() / 8);
  for (const Token& token : tokens) {
    if (token.distance == 0) {
      fitted.push_back(token);
      continue;
    }
    unsigned left = token.value;
    while (left != 0) {
      unsigned part = left;
      while (!kept[part] || (left - part != 0 && left - part < kMinMatch)) --part;
      fitted.push_back({static_cast<uint16_t>(part), token.distance});
      left -= part;
    }
  }
  return fitted;
}

struct CodeTree {
  std::vector<uint16_t> words;                    // pairs, root pair last
  std::array<uint64_t, kSymbolCount> codeBits{};  // first bit as bit 0
  std::array<uint8_t, kSymbolCount> codeLength{};
};

// Huffman over the symbols used. Pairs are numbered in the order they are made, so the root is last.
CodeTree BuildCodeTree(const std::array<size_t, kSymbolCount>& uses) {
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

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

  // The first bit of the field is bit 0 of value.
  void Put(uint64_t value, unsigned count) {
    while (count > 32) {
      Put(value & 0xFFFFFFFFu, 32);
      value >>= 32;
      count -= 32;
    }
    pending_ |= (value & ((uint64_t{1} << count) - 1)) << held_;
    held_ += count;
    while (held_ >= 8) {
      out_.push_back(static_cast<uint8_t>(pending_));
      pending_ >>= 8;
      held_ -= 8;
    }
  }

  void Finish() {
    if (held_ != 0) out_.push_back(static_cast<uint8_t>(pending_));
    pending_ = 0;
    held_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t pending_ = 0;
  unsigned held_ = 0;
};

}  // namespace

std::vector<uint8_t> Method11Encoder::Encode(std::span<const uint8_t> data) const {
  // Each parse is priced by the code built from the one before; the first by plain guesses.
  SymbolBits bits;
  bits.fill(8);
  std::fill(bits.begin() + kEndSymbol + 1, bits.end(), 9);
  std::vector<Token> tokens;
  CodeTree tree;
  for (unsigned pass = 0; pass < kParsePasses; ++pass) {
    tokens = FitSymbolBudget(CheapestParse(data, bits));
    tree = BuildCodeTree(UsesOf(tokens));
    const uint32_t dearest = *std::max_element(tree.codeLength.begin(), tree.codeLength.end());
    for (unsigned symbol = 0; symbol < kSymbolCount; ++symbol) {
      bits[symbol] = tree.codeLength[symbol] != 0 ? tree.codeLength[symbol] : dearest + 2;
    }
  }

  std::vector<uint8_t> packed;
  packed.reserve(data.size() / 2 + 1024);
  const uint16_t wordCount = static_cast<uint16_t>(tree.words.size());
  const uint16_t largestWord = *std::max_element(tree.words.begin(), tree.words.end());
  const unsigned wordWidth = static_cast<unsigned>(std::bit_width(largestWord));
  packed.push_back(static_cast<uint8_t>(wordCount));
  packed.push_back(static_cast<uint8_t>(wordCount >> 8));
  packed.push_back(static_cast<uint8_t>(wordWidth));

  BitWriter writer(packed);
  for (uint16_t word : tree.words) writer.Put(word, wordWidth);
  size_t position = 0;
  for (const Token& token : tokens) {
    const unsigned symbol = SymbolOf(token);
    writer.Put(tree.codeBits[symbol], tree.codeLength[symbol]);
    if (token.distance == 0) {
      ++position;
      continue;
    }
    const unsigned extraBits = ExtraBitCount(OutputCountAt(position));
    const unsigned prefix = (token.distance - 1u) >> extraBits;
    writer.Put(kPrefixCodes[prefix].bits, kPrefixCodes[prefix].length);
    writer.Put((token.distance - 1u) & ((1u << extraBits) - 1), extraBits);
    position += token.value;
  }
  writer.Put(tree.codeBits[kEndSymbol], tree.codeLength[kEndSymbol]);
  writer.Finish();
  return packed;
}

}  // namespace sfx
