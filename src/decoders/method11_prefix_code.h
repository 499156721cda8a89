// The fixed code for the upper bits of a method-11 match distance, shared by the decoder and the
// encoder so that both work from one list.
#pragma once

#include <array>
#include <cstdint>

namespace sfx::method11 {

inline constexpr unsigned kPrefixCount = 64;

// Each prefix's code, first stream bit on the left.
inline constexpr const char* kPrefixCodeText[kPrefixCount] = {
    "000",                                                                   // 0
    "0100",     "0010",     "0011",                                          // 1-3
    "10000",    "01100",    "01010",    "01110",    "10001",    "01101",     // 4-9
    "01011",    "01111",                                                     // 10-11
    "101000",   "100100",   "101100",   "101010",   "100110",   "101110",    // 12-17
    "101001",   "100101",   "101101",   "101011",   "100111",   "101111",    // 18-23
    "1100000",  "1110000",  "1101000",  "1100100",  "1110100",  "1101100",   // 24-29
    "1100010",  "1110010",  "1101010",  "1100110",  "1110110",  "1101110",   // 30-35
    "1100001",  "1110001",  "1101001",  "1100101",  "1110101",  "1101101",   // 36-41
    "1100011",  "1110011",  "1101011",  "1100111",  "1110111",  "1101111",   // 42-47
    "11110000", "11111000", "11110100", "11111100", "11110010", "11111010",  // 48-53
    "11110110", "11111110", "11110001", "11111001", "11110101", "11111101",  // 54-59
    "11110011", "11111011", "11110111", "11111111",                          // 60-63
};

struct PrefixCode {
  uint8_t bits;    // the code as a number with its first stream bit as bit 0
  uint8_t length;  // 3 to 8
};

constexpr PrefixCode ParsePrefixCode(const char* text) {
  PrefixCode code{0, 0};
  for (; text[code.length] != '\0'; ++code.length) {
    if (text[code.length] == '1') code.bits |= static_cast<uint8_t>(1u << code.length);
  }
  return code;
}

inline constexpr std::array<PrefixCode, kPrefixCount> kPrefixCodes = [] {
  std::array<PrefixCode, kPrefixCount> codes{};
  for (unsigned p = 0; p < kPrefixCount; ++p) codes[p] = ParsePrefixCode(kPrefixCodeText[p]);
  return codes;
}();

inline constexpr std::array<uint8_t, kPrefixCount> PrefixLength = [] {
  std::array<uint8_t, kPrefixCount> lengths{};
  for (unsigned p = 0; p < kPrefixCount; ++p) lengths[p] = kPrefixCodes[p].length;
  return lengths;
}();

// For each 8-bit look-ahead (first stream bit as bit 0), the prefix whose code it begins with.
inline constexpr std::array<uint8_t, 256> PrefixValue = [] {
  std::array<uint8_t, 256> values{};
  for (unsigned p = 0; p < kPrefixCount; ++p) {
    for (unsigned lookAhead = kPrefixCodes[p].bits; lookAhead < 256;
         lookAhead += 1u << kPrefixCodes[p].length) {
      values[lookAhead] = static_cast<uint8_t>(p);
    }
  }
  return values;
}();

// Extra distance bits behind the prefix: more as the member's output (counted from 60) grows, so that
// early matches cannot name distances the output does not have yet.
constexpr unsigned ExtraBitCount(uint32_t outputCount) {
  unsigned n = 0;
  while (n < 7 && outputCount >= (64u << n)) ++n;
  return n;
}

}  // namespace sfx::method11
