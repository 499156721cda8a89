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

// Where a position lies: the high word of a stored position names the area, the low word is the
// offset in it. Offsets into the caller's input count from its first unconsumed byte, because the
// expansion loop offers exactly those bytes again on the next call.
inline constexpr uint32_t kInCallerInput = 0;
inline constexpr uint32_t kInCarryBuffer = 1;

#pragma pack(push, 1)

// The scalar state, worked on as a copy during a call and stored back when the decoder suspends.
struct LzwRecord {
  uint16_t stackDepth;     // bytes on decodeStack
  uint16_t firstByte;      // low byte: the first byte of the string decoded last
  uint16_t curCode;        // taken from the stream, not yet decoded
  uint16_t prevCode;       // the code decoded before curCode
  uint16_t lastByte;       // run stage: low byte, the byte a run repeats
  uint8_t runFlag;         // 1: the run stage applies (method 8)
  uint16_t runLeft;        // run stage: copies of lastByte still to write
  uint16_t markerPending;  // run stage: a marker was met, its count byte is awaited
  uint16_t codeWidth;
  uint16_t maxCode;     // largest code of the current width, or codeLimit at the widest
  uint16_t codeLimit;   // 2^maxBits, the entries the dictionary can hold
  uint16_t groupLimit;  // codes start in the current group below this bit offset; 0 ends the group
  uint16_t bitOffset;   // of the next code within the current group
  uint16_t nextFree;    // the code the next dictionary entry receives
  uint16_t
      groupBytes;  // bytes of the current group from the caller's input, not yet reported consumed
  uint32_t readPos;       // the byte holding the next code's first bit (area and offset)
  uint32_t nextGroupPos;  // where the next group begins in the caller's input (area and offset)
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
  uint16_t resumeState;
  uint8_t decodeStack[kLzwTableSize];  // the rest of the string being written, ending at the top
  uint8_t carry[kLzwCarrySize];        // a code group split between two inputs
  uint16_t carryCount;
  uint16_t maxBits;
  // Set when a code past the next entry defines entries that may link to themselves or to entries
  // not defined since the last clear; cleared by a clear code. While it is clear, every chain ends
  // at a byte after as many steps as its length.
  uint16_t unsoundEntries;
};

#pragma pack(pop)

static_assert(sizeof(LzwRecord) == 37);
static_assert(sizeof(LzwState) == 39994);
static_assert(sizeof(LzwState) <= 40214, "the LZW state must fit the WorkArea");

// Where the last call stopped, and so where the next one begins.
enum LzwResume : uint16_t {
  kLzwResumeStart = 0,  // after LzwInit: the input starts the first group
  kLzwResumeEmit = 1,   // bytes are left on decodeStack
  kLzwResumeRun = 2,    // a run of the run stage is being written
  kLzwResumeCarry = 3,  // a group split between inputs waits in the carry buffer
  kLzwResumeCode = 4,   // curCode has been taken and waits to be decoded
};

}  // namespace sfx
