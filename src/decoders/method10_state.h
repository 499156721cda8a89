// The method-10 decoder's whole state, laid out from offset 0 of the WorkArea. It is the largest state
// of all decoders and fills the WorkArea exactly, so the fields are packed without padding.
#pragma once

#include <cstdint>

namespace sfx {

inline constexpr uint16_t kMethod10EntryCount = 7935;  // dictionary indices 1 to 7935; 0 is never used
inline constexpr uint16_t kMethod10HistoryLength = 500;

// Where the decoder stands, and so where the next call begins.
enum Method10Mode : uint16_t {
  kM10BetweenCodes = 0,  // the next code is to be read
  kM10FlagBit = 1,       // the input ran out before the flag bit of a code
  kM10FirstPiece = 2,    // ... before the first bits of a code's value
  kM10MiddleByte = 3,    // ... before the middle byte of a code's value
  kM10LastPiece = 4,     // ... before the last bits of a code's value
  kM10WriteString = 5,   // bytes of the decoded string are left on decodeStack
  kM10WriteRun = 6,      // a run of the run stage is being written
  // Only within a call:
  kM10ReadCode = 7,  // the next code is to be read without the fast loop
  kM10CodeRead = 8,  // curCode holds the value read, to be decoded
};

#pragma pack(push, 1)

// The scalar fields, kept here between calls; a call works on a copy of them (Method10Work).
struct Method10Scalars {
  uint8_t codeWidth;        // bits in an entry code's value (and, in shared mode, in every code's)
  uint16_t widthLimit;      // codeWidth grows when highestEntry reaches this
  uint8_t codingMode;       // 1: flagged mode, 0: shared mode
  uint16_t highestEntry;    // highest dictionary index in use
  uint16_t firstByte;       // low byte: first byte of the current code's string
  int16_t prevCode;         // 0 before the member's first code
  int16_t curCode;          // the code being read; while it is read, the value assembled so far
  uint16_t sweepHand;       // entry where the last recycling sweep stopped
  uint16_t stackDepth;      // bytes on decodeStack
  int16_t entryRefCount;    // 1s in history
  int16_t historyPos;       // next slot of history
  uint16_t markerPending;   // a 90h marker was taken, its count byte is awaited
  uint16_t runLeft;         // copies of lastByte still due for the current run
  uint16_t lastByte;        // low byte: the last plain byte written, the byte a run repeats
  int16_t bitPos;           // bits used of the current input byte; across bytes: bits still missing
  uint16_t flagBit;         // flagged mode: the current code's flag bit was 1
  uint16_t bitCount;        // bits of the value to read; across bytes: bits obtained so far
  uint16_t mode;            // a Method10Mode
};

struct Method10State {
  Method10Scalars scalars;
  uint8_t decodeStack[kMethod10EntryCount + 1];  // current string, ending at the last byte
  int16_t prefixCode[kMethod10EntryCount + 1];
  uint8_t suffixByte[kMethod10EntryCount + 1];
  uint8_t entryAge[kMethod10EntryCount + 1];
  uint8_t history[kMethod10HistoryLength];  // 1: entry code, 0: literal code, over the last 500 codes
};

#pragma pack(pop)

// The copy of the scalars a call works on, with where it stands in the caller's input and output.
struct Method10Work : Method10Scalars {
  const uint8_t* in;
  uint16_t inLeft;
  uint8_t* out;
  uint16_t room;
};

}  // namespace sfx
