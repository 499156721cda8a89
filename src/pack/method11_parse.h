// The two ways method 11 splits a member into literals and matches: a lazy parse that weighs each
// match against the literals it replaces, and the cheapest parse, a shortest path over every
// position under given symbol prices. Each parses one stretch of the member, so that stretches can
// be parsed side by side: its matches reach back before the stretch, as far as the window, but end
// within it.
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
  // After a match this long, a lazy parse looks at an eighth of the sources for a longer one at
  // the next byte: a long match is seldom bettered there (0: always look at all).
  unsigned goodLength = 0;
};

// Prices in sixteenths of a bit. Each literal is priced by its own byte, so that a match is
// weighed against the bytes it replaces.
struct LazyPrices {
  std::array<uint32_t, 256> literal;
  std::array<uint32_t, kMaxMatch + 1> length;
};

// begin and end are positions in the member's bytes. text holds the bytes from the window before
// begin (with the spaces before the member where the window reaches back that far) up to at least
// end: text[kLeadingSpaces] is the member's byte at textStart, so that the spaces, when there, are
// text[0] to text[kLeadingSpaces - 1]. report is told the bytes of the stretch done.
struct Stretch {
  std::span<const uint8_t> text;
  size_t textStart;
  size_t begin;
  size_t end;

  size_t At(size_t position) const { return position - textStart + kLeadingSpaces; }
};

// lazy: a match is put off by a byte when the match at the next byte gains more.
std::vector<Token> LazyParse(const Stretch& stretch, const SearchEffort& effort, bool lazy,
                             const LazyPrices& prices, const ProgressReport& report);

// The stretch should begin at a multiple of 65536 bytes, where the parse starts a block anyway:
// then it parses about as it would have as part of a longer one.
std::vector<Token> CheapestParse(const Stretch& stretch, const SearchEffort& effort,
                                 const SymbolPrices& prices, const ProgressReport& report);

}  // namespace sfx::method11
