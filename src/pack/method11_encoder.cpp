#include "pack/method11_encoder.h"

#include <algorithm>
#include <bit>

#include "pack/method11_code_tree.h"
#include "pack/method11_parse.h"

namespace sfx {

namespace {

using namespace method11;

struct LevelEffort {
  SearchEffort search;
  bool lazy;
  unsigned cheapestPasses;  // 0: one lazy (or greedy) parse
};

constexpr LevelEffort kLevels[] = {
    {{4, 4, 16}, false, 0},   {{4, 8, 32}, false, 0},    {{4, 8, 32}, true, 0},
    {{3, 16, 64}, true, 0},   {{3, 32, 128}, true, 0},   {{3, 64, 255}, true, 0},
    {{3, 32, 64}, false, 2},  {{3, 128, 128}, false, 2}, {{3, 256, 255}, false, 2},
};

// The search of the cheapest parses that only settle the code for the last one.
constexpr SearchEffort kSettlingSearch = {3, 16, 32};

// The lazy parse of a member is priced by the code of a lazy parse of its first bytes.
constexpr size_t kPilotSize = size_t{1} << 18;

const LevelEffort& EffortOf(int level) {
  return kLevels[std::clamp(level, kFastestLevel, kSmallestLevel) - kFastestLevel];
}

LazyPrices GuessedPrices() {
  LazyPrices prices;
  prices.literal = 16 * 6;
  for (unsigned length = 0; length <= kMaxMatch; ++length) {
    prices.length[length] = 16 * (4 + static_cast<uint32_t>(std::bit_width(length > 2 ? length - 2 : 1u)));
  }
  return prices;
}

SymbolBits GuessedBits() {
  SymbolBits bits;
  bits.fill(8);
  std::fill(bits.begin() + kEndSymbol + 1, bits.end(), 9);
  return bits;
}

// Symbols the code leaves out are priced a little above its dearest one.
SymbolBits BitsOf(const CodeTree& tree) {
  const uint32_t dearest = *std::max_element(tree.codeLength.begin(), tree.codeLength.end());
  SymbolBits bits;
  for (unsigned symbol = 0; symbol < kSymbolCount; ++symbol) {
    bits[symbol] = tree.codeLength[symbol] != 0 ? tree.codeLength[symbol] : dearest + 2;
  }
  return bits;
}

LazyPrices PricesOf(const SymbolUses& uses, const SymbolBits& bits) {
  LazyPrices prices;
  uint64_t literalBits = 0;
  uint64_t literals = 0;
  for (unsigned byte = 0; byte < 256; ++byte) {
    literalBits += uint64_t{uses[byte]} * bits[byte];
    literals += uses[byte];
  }
  prices.literal = literals == 0 ? 16 * 8 : static_cast<uint32_t>(literalBits * 16 / literals);
  for (unsigned length = 0; length <= kMaxMatch; ++length) {
    prices.length[length] = 16 * bits[MatchSymbol(std::max(length, kMinMatch))];
  }
  return prices;
}

struct Parsed {
  std::vector<Token> tokens;
  CodeTree tree;
};

Parsed Finish(std::span<const uint8_t> data, std::vector<Token> tokens) {
  Parsed parsed;
  parsed.tokens = FitSymbolBudget(data, std::move(tokens));
  parsed.tree = BuildCodeTree(UsesOf(data, parsed.tokens));
  return parsed;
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
    if (held_ >= 32) {
      for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(pending_ >> (8 * i)));
      pending_ >>= 32;
      held_ -= 32;
    }
  }

  void Finish() {
    for (; held_ > 0; held_ = held_ > 8 ? held_ - 8 : 0) {
      out_.push_back(static_cast<uint8_t>(pending_));
      pending_ >>= 8;
    }
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t pending_ = 0;
  unsigned held_ = 0;
};

std::vector<uint8_t> Write(std::span<const uint8_t> data, const Parsed& parsed) {
  const CodeTree& tree = parsed.tree;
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
  for (const Token& token : parsed.tokens) {
    if (token.distance == 0) {
      for (size_t end = position + token.length; position < end; ++position) {
        writer.Put(tree.codeBits[data[position]], tree.codeLength[data[position]]);
      }
      continue;
    }
    const unsigned symbol = MatchSymbol(token.length);
    writer.Put(tree.codeBits[symbol], tree.codeLength[symbol]);
    const unsigned extraBits = ExtraBitsAt(position);
    const unsigned prefix = (token.distance - 1u) >> extraBits;
    writer.Put(kPrefixCodes[prefix].bits, kPrefixCodes[prefix].length);
    writer.Put((token.distance - 1u) & ((1u << extraBits) - 1), extraBits);
    position += token.length;
  }
  writer.Put(tree.codeBits[kEndSymbol], tree.codeLength[kEndSymbol]);
  writer.Finish();
  return packed;
}

// Progress of one parse among several, told as bytes of the whole member.
ProgressReport PassReport(const ProgressReport& report, size_t size, unsigned pass, unsigned passes) {
  if (!report) return {};
  return [&report, size, pass, passes](size_t done) { report((pass * size + done) / passes); };
}

}  // namespace

std::vector<uint8_t> Method11Encoder::Encode(std::span<const uint8_t> data,
                                             const ProgressReport& report) const {
  const LevelEffort& effort = EffortOf(level_);
  Parsed parsed;
  if (effort.cheapestPasses == 0) {
    LazyPrices prices = GuessedPrices();
    if (effort.lazy && data.size() > kPilotSize) {
      const auto pilotData = data.first(kPilotSize);
      const Parsed pilot = Finish(pilotData, LazyParse(pilotData, effort.search, true, prices, {}));
      prices = PricesOf(UsesOf(pilotData, pilot.tokens), BitsOf(pilot.tree));
    }
    parsed = Finish(data, LazyParse(data, effort.search, effort.lazy, prices, report));
  } else {
    // The first passes only settle the code, so they search less; the last one searches as deep
    // as the level says.
    const unsigned passes = effort.cheapestPasses;
    SymbolBits bits = GuessedBits();
    for (unsigned pass = 0; pass < passes; ++pass) {
      const SearchEffort& search = pass + 1 == passes ? effort.search : kSettlingSearch;
      parsed = Finish(data, CheapestParse(data, search, bits, PassReport(report, data.size(), pass, passes)));
      bits = BitsOf(parsed.tree);
    }
  }
  std::vector<uint8_t> packed = Write(data, parsed);
  if (report) report(data.size());
  return packed;
}

}  // namespace sfx
