#include "pack/method11_encoder.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

#include "pack/little_endian.h"
#include "pack/method11_code_tree.h"
#include "pack/method11_parse.h"

namespace sfx {

namespace {

using namespace method11;

struct LevelEffort {
  SearchEffort search;
  bool lazy;
  unsigned cheapestPasses;  // 0: one lazy (or greedy) parse
  // The search of the cheapest parses that only settle the code for the last one.
  SearchEffort settling;
};

constexpr SearchEffort kNoSettling = {};

constexpr LevelEffort kLevels[] = {
    {{4, 4, 16}, false, 0, kNoSettling},
    {{4, 8, 32}, false, 0, kNoSettling},
    {{4, 8, 32}, true, 0, kNoSettling},
    {{3, 16, 64}, true, 0, kNoSettling},
    {{3, 32, 128}, true, 0, kNoSettling},
    {{3, 128, 255, 8}, true, 0, kNoSettling},
    {{3, 32, 64}, false, 2, {3, 16, 32}},
    {{3, 128, 128}, false, 2, {3, 16, 32}},
    {{3, 256, 255}, false, 3, {3, 8, 32}},
};

// The lazy parse of a member is priced by the code of a lazy parse of pieces spread over it: a
// member's first bytes are often unlike the rest (a heading, a table).
constexpr size_t kPilotSize = size_t{1} << 18;
constexpr size_t kPilotPieces = 8;
// A multiple of the cheapest parse's blocks.
constexpr size_t kStretchSize = size_t{1} << 20;

const LevelEffort& EffortOf(int level) {
  return kLevels[std::clamp(level, kFastestLevel, kSmallestLevel) - kFastestLevel];
}

LazyPrices GuessedPrices() {
  LazyPrices prices;
  prices.literal.fill(16 * 6);
  for (unsigned length = 0; length <= kMaxMatch; ++length) {
    prices.length[length] = 16 * (4 + static_cast<uint32_t>(std::bit_width(length > 2 ? length - 2 : 1u)));
  }
  return prices;
}

SymbolPrices GuessedSymbolPrices() {
  SymbolPrices prices;
  prices.fill(kBitPrice * 8);
  std::fill(prices.begin() + kEndSymbol + 1, prices.end(), kBitPrice * 9);
  return prices;
}

// Symbols the code leaves out are priced a little above its dearest one.
uint32_t LeftOutPrice(const CodeTree& tree) {
  return kBitPrice * (*std::max_element(tree.codeLength.begin(), tree.codeLength.end()) + 2u);
}

SymbolPrices CodePricesOf(const CodeTree& tree) {
  SymbolPrices prices;
  for (unsigned symbol = 0; symbol < kSymbolCount; ++symbol) {
    prices[symbol] = tree.codeLength[symbol] != 0 ? kBitPrice * tree.codeLength[symbol] : LeftOutPrice(tree);
  }
  return prices;
}

// Each symbol the parse used is priced by its share of the symbols, at least a bit.
SymbolPrices SharePricesOf(const SymbolUses& uses, const CodeTree& tree) {
  double total = 0;
  for (size_t use : uses) total += static_cast<double>(use);
  SymbolPrices prices;
  for (unsigned symbol = 0; symbol < kSymbolCount; ++symbol) {
    const double bits = uses[symbol] != 0 ? std::log2(total / static_cast<double>(uses[symbol])) : 0;
    prices[symbol] = uses[symbol] != 0 ? std::max(kBitPrice, static_cast<uint32_t>(std::lround(bits * kBitPrice)))
                                       : LeftOutPrice(tree);
  }
  return prices;
}

LazyPrices PricesOf(const SymbolPrices& symbolPrices) {
  LazyPrices prices;
  std::copy_n(symbolPrices.begin(), 256, prices.literal.begin());
  for (unsigned length = 0; length <= kMaxMatch; ++length) {
    prices.length[length] = symbolPrices[MatchSymbol(std::max(length, kMinMatch))];
  }
  return prices;
}

struct Parsed {
  std::vector<Token> tokens;
  SymbolUses uses;
  CodeTree tree;
};

Parsed Finish(std::span<const uint8_t> data, std::vector<Token> tokens) {
  Parsed parsed;
  parsed.uses = UsesOf(data, tokens);
  parsed.tokens = FitSymbolBudget(std::move(tokens), parsed.uses);
  parsed.tree = BuildCodeTree(parsed.uses);
  return parsed;
}

// Writes into room made beforehand for all the bits, a word at a time.
class BitWriter {
 public:
  explicit BitWriter(uint8_t* out) : out_(out) {}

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
      PutU32(out_, static_cast<uint32_t>(pending_));
      out_ += 4;
      pending_ >>= 32;
      held_ -= 32;
    }
  }

  // Where the bits end, the last byte filled out with zeros.
  uint8_t* Finish() {
    for (; held_ > 0; held_ = held_ > 8 ? held_ - 8 : 0) {
      *out_++ = static_cast<uint8_t>(pending_);
      pending_ >>= 8;
    }
    return out_;
  }

 private:
  uint8_t* out_;
  uint64_t pending_ = 0;
  unsigned held_ = 0;
};

// The most bits a match's distance takes.
constexpr unsigned kLongestDistanceBits = [] {
  unsigned longest = 0;
  for (const PrefixCode& code : kPrefixCodes) longest = std::max<unsigned>(longest, code.length);
  return longest + 7;
}();

std::vector<uint8_t> Write(std::span<const uint8_t> data, const Parsed& parsed) {
  const CodeTree& tree = parsed.tree;
  const uint16_t wordCount = static_cast<uint16_t>(tree.words.size());
  const uint16_t largestWord = *std::max_element(tree.words.begin(), tree.words.end());
  const unsigned wordWidth = static_cast<unsigned>(std::bit_width(largestWord));
  uint64_t bits = uint64_t{wordCount} * wordWidth;
  for (unsigned symbol = 0; symbol < kSymbolCount; ++symbol) {
    bits += uint64_t{parsed.uses[symbol]} * (tree.codeLength[symbol] + (symbol > kEndSymbol ? kLongestDistanceBits : 0));
  }
  std::vector<uint8_t> packed(3 + bits / 8 + 8);
  PutU16(packed.data(), wordCount);
  packed[2] = static_cast<uint8_t>(wordWidth);

  BitWriter writer(packed.data() + 3);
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
  packed.resize(static_cast<size_t>(writer.Finish() - packed.data()));
  return packed;
}

// The stretch of the member from begin to end, with the window before it. text: the spaces
// before the member and its first bytes, up to end at least when begin is 0.
Stretch StretchOf(std::span<const uint8_t> data, std::span<const uint8_t> text, size_t begin, size_t end) {
  if (begin == 0) return {text, 0, 0, end};
  const size_t textStart = begin - kWindowSize;
  return {data.subspan(textStart - kLeadingSpaces, end - textStart + kLeadingSpaces), textStart, begin, end};
}

// The prices of a lazy parse of the pieces of a member larger than the pieces together.
LazyPrices PilotPrices(std::span<const uint8_t> data, std::span<const uint8_t> text, const SearchEffort& search) {
  constexpr size_t kPieceSize = kPilotSize / kPilotPieces;
  std::vector<uint8_t> pieces;
  std::vector<Token> tokens;
  for (size_t piece = 0; piece < kPilotPieces; ++piece) {
    const size_t begin = piece * (data.size() - kPieceSize) / (kPilotPieces - 1);
    const std::vector<Token> parsed = LazyParse(StretchOf(data, text, begin, begin + kPieceSize), search, true, GuessedPrices(), {});
    tokens.insert(tokens.end(), parsed.begin(), parsed.end());
    pieces.insert(pieces.end(), data.begin() + static_cast<ptrdiff_t>(begin), data.begin() + static_cast<ptrdiff_t>(begin + kPieceSize));
  }
  return PricesOf(CodePricesOf(Finish(pieces, std::move(tokens)).tree));
}

// Progress of one parse among several, told as bytes of the whole member.
ProgressReport PassReport(const ProgressReport& report, size_t size, unsigned pass, unsigned passes) {
  if (!report) return {};
  return [&report, size, pass, passes](size_t done) { report((pass * size + done) / passes); };
}

std::vector<uint8_t> WithLeadingSpaces(std::span<const uint8_t> data) {
  std::vector<uint8_t> text;
  text.reserve(kLeadingSpaces + data.size());
  text.assign(kLeadingSpaces, ' ');
  text.insert(text.end(), data.begin(), data.end());
  return text;
}

// The member's tokens, parsed stretch by stretch, the stretches run as tasks. firstText: the spaces
// before the member and its first stretch; later stretches read the member's bytes in place.
template <typename Parse>
std::vector<Token> ParseInStretches(std::span<const uint8_t> data, std::span<const uint8_t> firstText,
                                    const TaskRunner& runTasks, const ProgressReport& report,
                                    const Parse& parse) {
  const size_t size = data.size();
  const size_t count = std::max<size_t>(1, (size + kStretchSize - 1) / kStretchSize);
  std::vector<std::vector<Token>> parts(count);
  std::atomic<size_t> done{0};
  std::vector<std::function<void()>> tasks;
  for (size_t part = 0; part < count; ++part) {
    tasks.push_back([&, part] {
      const size_t begin = part * kStretchSize;
      const size_t end = std::min(size, begin + kStretchSize);
      const Stretch stretch = StretchOf(data, firstText, begin, end);
      size_t told = 0;
      ProgressReport tell;
      if (report) {
        tell = [&](size_t stretchDone) {
          report(done += stretchDone - told);
          told = stretchDone;
        };
      }
      parts[part] = parse(stretch, tell);
      if (tell) tell(stretch.end - stretch.begin);
    });
  }
  if (runTasks) {
    runTasks(tasks);
  } else {
    for (const auto& task : tasks) task();
  }
  std::vector<Token> tokens;
  size_t total = 0;
  for (const auto& part : parts) total += part.size();
  tokens.reserve(total);
  for (auto& part : parts) {
    tokens.insert(tokens.end(), part.begin(), part.end());
    std::vector<Token>().swap(part);
  }
  return tokens;
}

}  // namespace

std::vector<uint8_t> Method11Encoder::Encode(std::span<const uint8_t> data,
                                             const ProgressReport& report) const {
  const LevelEffort& effort = EffortOf(level_);
  const std::vector<uint8_t> text = WithLeadingSpaces(data.first(std::min(data.size(), kStretchSize)));
  Parsed parsed;
  if (effort.cheapestPasses == 0) {
    LazyPrices prices = GuessedPrices();
    if (effort.lazy && data.size() > kPilotSize) {
      prices = PilotPrices(data, text, effort.search);
    }
    parsed = Finish(data, ParseInStretches(data, text, runTasks_, report, [&](const Stretch& stretch, const ProgressReport& tell) {
      return LazyParse(stretch, effort.search, effort.lazy, prices, tell);
    }));
  } else {
    // The first passes only settle the code, so they search less; the last one searches as deep
    // as the level says. The second is priced by the first one's code, later ones by the symbols'
    // shares of the parse before: whole code lengths settle after a pass, shares go on finding
    // cheaper parses.
    const unsigned passes = effort.cheapestPasses;
    SymbolPrices prices = GuessedSymbolPrices();
    for (unsigned pass = 0; pass < passes; ++pass) {
      const SearchEffort& search = pass + 1 == passes ? effort.search : effort.settling;
      const ProgressReport passReport = PassReport(report, data.size(), pass, passes);
      parsed = Finish(data, ParseInStretches(data, text, runTasks_, passReport, [&](const Stretch& stretch, const ProgressReport& tell) {
        return CheapestParse(stretch, search, prices, tell);
      }));
      prices = pass == 0 ? CodePricesOf(parsed.tree) : SharePricesOf(parsed.uses, parsed.tree);
    }
  }
  std::vector<uint8_t> packed = Write(data, parsed);
  if (report) report(data.size());
  return packed;
}

}  // namespace sfx
