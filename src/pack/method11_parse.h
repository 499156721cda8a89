// The two ways method 11 splits a member into literals and matches: a lazy parse that weighs each
// match against the literals it replaces, and the cheapest parse, a shortest path over every
// position under given symbol prices.
#pragma once

#include <span>
#include <vector>

#include "pack/encoder.h"
#include "pack/method11_tokens.h"

namespace sfx::method11 {

struct SearchEffort {
  unsigned hashBytes;   // the shortest match looked for, 3 or 4
  unsigned chainSteps;  // sources looked at per position
  unsigned niceLength;  // a match this long is taken without looking further
};

// Prices in sixteenths of a bit.
struct LazyPrices {
  uint32_t literal;
  std::array<uint32_t, kMaxMatch + 1> length;
};

// lazy: a match is put off by a byte when the match at the next byte gains more.
std::vector<Token> LazyParse(std::span<const uint8_t> data, const SearchEffort& effort, bool lazy,
                             const LazyPrices& prices, const ProgressReport& report);

std::vector<Token> CheapestParse(std::span<const uint8_t> data, const SearchEffort& effort,
                                 const SymbolBits& bits, const ProgressReport& report);

}  // namespace sfx::method11
