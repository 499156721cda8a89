// The LZW decoder's layout of the WorkArea. It is byte-packed so that it has the same fields at the
// same offsets on every build; all access goes through the struct, never through a pointer to a
// 16-bit member.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sfx {

inline constexpr uint16_t kLzwTableSize = 8192;  // codes of 13 bits
inline constexpr uint16_t kLzwFirstEntry = 256;  // a code below it stands for its byte, in no table
inline constexpr uint16_t kLzwClearCode = 256;   // the first code past the bytes starts afresh
inline constexpr uint16_t kLzwFirstWidth = 9;    // bits of a code after a start or a clear
inline constexpr uint16_t kLzwFirstMaxCode = (1u << kLzwFirstWidth) - 1;
inline constexpr uint16_t kLzwEntryCount = kLzwTableSize - kLzwFirstEntry;
inline constexpr uint8_t kLzwLengthUnknown = 255;  // a string length of 255 or more
inline constexpr uint16_t kLzwCarrySize = 13;    // one code group of the largest width

// Where the decoder stands, and so where the next call begins.
enum LzwMode : uint16_t {
  kLzwDecode = 0,  // curCode has been taken and waits to be decoded
  kLzwEmit = 1,    // bytes are left on decodeStack
  kLzwRun = 2,     // a run of the run stage is being written
  kLzwRead = 3,    // the next code is to be taken, from the current group or the next
  kLzwCarry = 4,   // a group split between inputs waits in the carry buffer for its rest
  kLzwTake = 5,    // the current group holds the next code at readPos
};

#pragma pack(push, 1)

// The scalar state, kept here between calls; a call works on a copy of it (LzwWork).
struct LzwRecord {
  uint16_t mode;           // an LzwMode
  uint16_t stackDepth;     // bytes on decodeStack
  uint16_t curCode;        // taken from the stream, not yet decoded
  uint16_t prevCode;       // the code decoded before curCode
  uint16_t runLeft;        // run stage: copies of lastByte still to write
  uint16_t codeWidth;
  uint16_t maxCode;     // largest code of the current width, or codeLimit at the widest
  uint16_t codeLimit;   // 2^maxBits, the entries the dictionary can hold
  uint16_t maxBits;     // the member's widest code
  uint16_t groupLimit;  // codes start in the current group below this bit offset; 0 ends the group
  uint16_t bitOffset;   // of the next code within the current group
  uint16_t nextFree;    // the code the next dictionary entry receives
  uint16_t
      groupBytes;  // bytes of the current group from the caller's input, not yet reported consumed
  // Where the byte holding the next code's first bit and the next group lie. Offsets into the
  // caller's input count from its first unconsumed byte, because the expansion loop offers exactly
  // those bytes again on the next call.
  uint16_t readOffset;       // in the carry buffer or the caller's input, as readingCarry tells
  uint16_t nextGroupOffset;  // in the caller's input
  uint8_t readingCarry;      // 1: the current group lies in the carry buffer
  uint8_t firstByte;         // the first byte of the string decoded last
  uint8_t lastByte;          // run stage: the byte a run repeats
  uint8_t runStage;          // 1: the run stage applies (method 8)
  uint8_t markerPending;     // run stage: a marker was met, its count byte is awaited
};

// A dictionary entry, all of it in one place so that a chain's step touches one cache line.
struct LzwEntry {
  // The code of the entry's string without the last byte, less kLzwFirstEntry (modulo 2^16, so
  // that a byte code b is held as FF00h + b): a chain's step is then one load, its result the next
  // index.
  uint16_t prefixEntry;
  uint8_t suffixByte;  // the last byte of the entry's string
  // The string's length, or kLzwLengthUnknown; only a hint, as damaged data may leave it stale:
  // whoever trusts it checks the chain against it.
  uint8_t stringLength;
};

struct LzwState {
  // Indexed by the entry's code less kLzwFirstEntry; first, so that the entries are aligned.
  LzwEntry entries[kLzwEntryCount];
  LzwRecord record;
  uint8_t decodeStack[kLzwTableSize];  // the rest of the string being written, ending at the top
  uint8_t carry[kLzwCarrySize];        // a code group split between two inputs
  uint16_t carryCount;
  // Set when a code past the next entry defines entries that may link to themselves or to entries
  // not defined since the last clear; cleared by a clear code. While it is clear, every chain ends
  // at a byte after as many steps as its length.
  uint16_t unsoundEntries;
};

#pragma pack(pop)

static_assert(sizeof(LzwRecord) == 35);

// The copy of the record a call works on, with where it stands in the caller's input and output.
struct LzwWork : LzwRecord {
  const uint8_t* readPos;       // the byte holding the next code's first bit
  const uint8_t* nextGroupPos;  // where the next group begins in the caller's input
  const uint8_t* inputEnd;
  uint16_t unconsumed;  // bytes of the caller's input from the current group's start on
  uint8_t* out;
  uint16_t room;
};

}  // namespace sfx
