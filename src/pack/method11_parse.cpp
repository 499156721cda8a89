#include "pack/method11_parse.h"

#include "pack/method11_match_finder.h"

#include <algorithm>

namespace sfx::method11 {

namespace {

constexpr size_t kParseBlock = size_t{1} << 16;
constexpr unsigned kReportShift = 20;  // progress is told every MiB

// A finder over the text up to the stretch's end, holding the window before the stretch.
MatchFinder FinderFor(const Stretch& stretch, const SearchEffort& effort) {
  const size_t begin = stretch.At(stretch.begin);
  const size_t firstSource = begin > kWindowSize ? begin - kWindowSize : 0;
  return MatchFinder(stretch.text.first(stretch.At(stretch.end)), firstSource, effort.hashBytes,
                     effort.chainSteps, effort.niceLength);
}

// Collects literals into runs as tokens are added.
class TokenList {
 public:
  void Literal() {
    if (run_ == kMaxLiteralRun) Flush();
    ++run_;
  }
  void Add(Token match) {
    Flush();
    tokens_.push_back(match);
  }
  std::vector<Token> Finish() {
    Flush();
    return std::move(tokens_);
  }

 private:
  void Flush() {
    if (run_ != 0) tokens_.push_back({static_cast<uint16_t>(run_), 0});
    run_ = 0;
  }
  std::vector<Token> tokens_;
  size_t run_ = 0;
};

class ProgressTeller {
 public:
  ProgressTeller(const ProgressReport& report, size_t begin) : report_(report), begin_(begin) {}
  void At(size_t position) {
    if (report_ && position >> kReportShift != told_) {
      told_ = position >> kReportShift;
      report_(position - begin_);
    }
  }

 private:
  const ProgressReport& report_;
  size_t begin_;
  size_t told_ = 0;
};

}  // namespace

std::vector<Token> LazyParse(const Stretch& stretch, const SearchEffort& effort, bool lazy,
                             const LazyPrices& prices, const ProgressReport& report) {
  MatchFinder finder = FinderFor(stretch, effort);
  std::vector<Match> matches;
  struct Choice {
    unsigned length = 0;
    unsigned distance = 0;
    int64_t gain = 0;  // sixteenths of a bit saved against literals
  };
  auto bestAt = [&](size_t position, unsigned before = 0) {
    Choice choice;
    if (position >= stretch.end) return choice;
    finder.InsertUpTo(stretch.At(position));
    const bool good = effort.goodLength != 0 && before >= effort.goodLength;
    finder.Find(stretch.At(position), LargestDistanceAt(position), matches,
                good ? std::max(1u, effort.chainSteps / 8) : effort.chainSteps);
    // The matches come longest last: the literals they replace are summed once over the longest.
    const uint8_t* const bytes = stretch.text.data() + stretch.At(position);
    int64_t literals = 0;
    unsigned summed = 0;
    for (const Match& match : matches) {
      for (; summed < match.length; ++summed) literals += prices.literal[bytes[summed]];
      const int64_t gain = literals - prices.length[match.length] -
                           int64_t{kBitPrice} * DistanceBits(position, match.distance);
      if (gain > choice.gain) choice = {match.length, match.distance, gain};
    }
    return choice;
  };

  TokenList tokens;
  ProgressTeller progress(report, stretch.begin);
  size_t position = stretch.begin;
  Choice current = bestAt(position);
  while (position < stretch.end) {
    progress.At(position);
    if (current.gain <= 0) {
      tokens.Literal();
      current = bestAt(++position);
      continue;
    }
    if (lazy && current.length < effort.niceLength) {
      const Choice next = bestAt(position + 1, current.length);
      if (next.gain > current.gain) {
        tokens.Literal();
        ++position;
        current = next;
        continue;
      }
    }
    tokens.Add({static_cast<uint16_t>(current.length), static_cast<uint16_t>(current.distance)});
    position += current.length;
    current = bestAt(position);
  }
  return tokens.Finish();
}

// The cost of reaching each position is settled from the positions before it, trying a literal and
// every length of every match found. Blocks of kParseBlock bytes are parsed one after another,
// which bounds the memory of the costs. A match of niceLength or more is taken at once and the
// positions it covers are not parsed, which keeps long repeats fast.
std::vector<Token> CheapestParse(const Stretch& stretch, const SearchEffort& effort,
                                 const SymbolPrices& prices, const ProgressReport& report) {
  MatchFinder finder = FinderFor(stretch, effort);

  constexpr uint32_t kUnreached = UINT32_MAX;
  std::vector<uint32_t> cost;
  std::vector<Token> reachedBy;  // distance 0: by a literal
  std::vector<Match> matches;
  std::vector<Token> path;
  TokenList tokens;
  ProgressTeller progress(report, stretch.begin);
  for (size_t blockStart = stretch.begin; blockStart < stretch.end; blockStart += kParseBlock) {
    progress.At(blockStart);
    const size_t blockSize = std::min(kParseBlock, stretch.end - blockStart);
    cost.assign(blockSize + 1, kUnreached);
    reachedBy.assign(blockSize + 1, Token{1, 0});
    cost[0] = 0;
    for (size_t offset = 0; offset < blockSize;) {
      const size_t position = blockStart + offset;
      const uint32_t here = cost[offset];
      const size_t at = stretch.At(position);
      const uint32_t literal = here + prices[stretch.text[at]];
      if (literal < cost[offset + 1]) {
        cost[offset + 1] = literal;
        reachedBy[offset + 1] = {1, 0};
      }
      finder.InsertUpTo(at);
      finder.Find(at, LargestDistanceAt(position), matches);
      const size_t blockLeft = blockSize - offset;
      unsigned length = kMinMatch;
      unsigned longest = 0;
      for (const Match& match : matches) {
        const uint32_t base = here + kBitPrice * DistanceBits(position, match.distance);
        longest = static_cast<unsigned>(std::min<size_t>(match.length, blockLeft));
        for (; length <= longest; ++length) {
          const uint32_t total = base + prices[length + kMatchLengthBias];
          if (total < cost[offset + length]) {
            cost[offset + length] = total;
            reachedBy[offset + length] = {static_cast<uint16_t>(length),
                                          static_cast<uint16_t>(match.distance)};
          }
        }
      }
      if (longest >= effort.niceLength && reachedBy[offset + longest].length == longest &&
          reachedBy[offset + longest].distance != 0) {
        offset += longest;
      } else {
        ++offset;
      }
    }
    path.clear();
    for (size_t offset = blockSize; offset > 0;) {
      const Token step = reachedBy[offset];
      path.push_back(step);
      offset -= step.length;
    }
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
      if (step->distance == 0) {
        tokens.Literal();
      } else {
        tokens.Add(*step);
      }
    }
  }
  return tokens.Finish();
}

}  // namespace sfx::method11
