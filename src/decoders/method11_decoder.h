// Method 11: a sliding-window code over 8192 bytes with a code tree for literals and lengths.
#pragma once

#include <cstdint>

namespace sfx {

// Where a block call stopped; the next call goes on from there.
enum Method11Resume : uint8_t {
  kM11WordCountLow = 0,    // before the tree header
  kM11WordCountHigh = 1,   // after the low byte of the word count
  kM11WordWidth = 2,       // after the word count
  kM11TreeWords = 3,       // inside the tree words
  kM11CodeWalk = 4,        // inside a code, out of input
  kM11AfterLiteral = 5,    // a literal used the last byte of room
  kM11MatchRoom = 6,       // a match length read, room not larger than it
  kM11DistancePrefix = 7,  // the distance prefix needs another input byte
  kM11ExtraBits = 8,       // the extra distance bits need another input byte
};

inline constexpr uint16_t kM11WindowSize = 8192;
inline constexpr uint16_t kM11HistorySize = kM11WindowSize + 6144;
// The most a call writes, whatever its room.
inline constexpr uint16_t kM11MostRoom = 5632;
// Bytes carried to the front of the history when decoding starts there again: more than a match
// is long, so that no match source runs across the restart.
inline constexpr uint16_t kM11CarriedBytes = 256;
static_assert(kM11WindowSize + kM11MostRoom <= kM11HistorySize, "the first call must fit behind the window");
// Carried bytes, the window before them and a call's writes must not meet: the restart only
// happens where the output ends more than kM11HistorySize - kM11MostRoom into the history.
static_assert(kM11HistorySize - kM11MostRoom >= kM11WindowSize + kM11CarriedBytes + 32,
              "a restart must leave the window whole");
inline constexpr uint16_t kM11MaxTreeWords = 629;
inline constexpr unsigned kM11LookupBits = 12;
// The fast loop runs while a whole step (a code, a prefix, extra bits, a word of look-ahead) lies in
// the input, and a word of literals fits the room with a byte to spare.
inline constexpr long kM11FastInput = 16;
inline constexpr long kM11FastRoom = 16;

// Laid out in the WorkArea from offset 0.
struct Method11State {
  // The output so far, up to historyEnd, the last 8192 bytes of it the window: a call decodes there
  // and then copies its bytes out, so that every match reads from here. Where a call's room would
  // not fit behind historyEnd, decoding starts again at the front behind a copy of the last
  // kM11CarriedBytes; the bytes before the front are then found historyShift further on.
  uint8_t history[kM11HistorySize];
  uint16_t tree[kM11MaxTreeWords];  // pairs of words; a leaf is 0x8000 + symbol
  uint16_t treeWords;
  uint16_t historyEnd;
  uint16_t historyShift;
  uint16_t outputCount;  // 60 plus the bytes produced, saturating; sets the extra distance bits
  uint16_t bitBuffer;    // taken but unused bits, next bit in bit 0, zero above bitsHeld
  uint8_t bitsHeld;
  uint8_t resumeState;
  uint8_t wordWidth;
  uint16_t wordsLeft;
  uint16_t node;
  uint16_t matchLength;
  uint8_t distPrefix;
  uint8_t extraBits;
  // Codes of up to kM11LookupBits bits decoded in one step: indexed by the next bits (first bit as
  // bit 0), each entry is length << 9 | symbol, or 0 where the code is longer.
  uint16_t codeTable[1u << kM11LookupBits];
  // The same codes for the fast loop, where it is built: one or two literals, or a match length.
  uint32_t fastTable[1u << kM11LookupBits];
};

// Where the match `distance` bytes back from `out` in the history begins; `wrapped` is the history
// moved on by historyShift, where the bytes before its front lie.
inline const uint8_t* Method11MatchSource(const uint8_t* history, const uint8_t* wrapped, const uint8_t* out,
                                          unsigned distance) {
  const long from = static_cast<long>(out - history) - static_cast<long>(distance);
  return (from < 0 ? wrapped : history) + from;
}

void Method11Init(void* workArea);

// Damaged data never makes the decoder read or write outside its tables, and always ends the member:
// - A tree header it cannot use (fewer than 2 or more than 629 words, a width of 0 or above 16, a
//   pair at the last index, a leaf above 509) ends the member where it is found, with nothing
//   written; the CRC check then rejects it.
// - Past the last input, zero bits fill a distance prefix that runs over the end. A code or extra
//   bits that would use one of them end the member, so cut-short data cannot decode on and on.
// - A call that goes on with a pending match and has no more room than its length writes nothing.
uint8_t Method11Decode(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount,
                       void* workArea, uint16_t lastFlag);

}  // namespace sfx
