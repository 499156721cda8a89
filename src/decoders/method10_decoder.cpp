#include "decoders/method10_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "decoders/decoder_contract.h"
#include "decoders/method10_state.h"
#include "decoders/plain_bytes.h"
#include "decoders/state_copy.h"

namespace sfx {

namespace {

constexpr uint8_t kMarker = 0x90;
constexpr uint8_t kFlaggedMode = 1;
constexpr uint8_t kSharedMode = 0;
constexpr int16_t kSharedModeThreshold = 375;  // entry codes among the last 500 that select shared mode
constexpr uint8_t kAgeUsed = 4;
constexpr uint8_t kAgeNew = 2;
constexpr uint16_t kStackSize = kMethod10EntryCount + 1;

enum ResumeState : uint16_t {
  kBetweenCodes = 0,
  kFlagBit = 1,
  kFirstPiece = 2,
  kWriteString = 3,
  kWriteRun = 4,
  kMiddleByte = 5,
  kLastPiece = 6,
};

uint16_t WidthLimit(uint8_t codeWidth, uint8_t mode) {
  return static_cast<uint16_t>((1u << codeWidth) - (mode == kSharedMode ? 256u : 0u));
}

// Ages every entry from first to last by one, up to the first of age 1, and returns that entry
// untouched, or 0 if there is none. Eight ages a step.
uint16_t AgeUpToOne(uint8_t* age, uint16_t first, uint16_t last) {
  unsigned entry = first;
  for (; entry + 8 <= last + 1u; entry += 8) {
    uint64_t ages;
    std::memcpy(&ages, age + entry, sizeof ages);
    const uint64_t notOne = ages ^ kLowBytes;
    const uint64_t ones = (notOne - kLowBytes) & ~notOne & kHighBits;
    if (ones != 0) {
      // Only the lowest flag is sure, and it is the one wanted; the ages before it are at least 2.
      const unsigned before = static_cast<unsigned>(std::countr_zero(ones)) / 8;
      ages -= kLowBytes & ((uint64_t{1} << 8 * before) - 1);
      std::memcpy(age + entry, &ages, sizeof ages);
      return static_cast<uint16_t>(entry + before);
    }
    ages -= kLowBytes;  // every age is at least 2: no byte borrows from the next
    std::memcpy(age + entry, &ages, sizeof ages);
  }
  for (; entry <= last; ++entry) {
    if (age[entry] == 1) return static_cast<uint16_t>(entry);
    --age[entry];
  }
  return 0;
}

// Picks the slot for a new entry once the dictionary is full: the first entry of lowest age after the
// hand, stopping early at an entry that has aged out. Every entry passed ages by one. Ages run from 1
// to 4 (new entries get 2, used ones 4, a sweep stops at the first 1 or leaves all at least 1), so the
// first age of 1 after the hand is the lowest.
uint16_t RecycleSweep(Method10State& state, uint16_t& sweepHand) {
  uint8_t* const age = state.entryAge;
  const uint16_t hand = sweepHand;
  uint16_t one = AgeUpToOne(age, static_cast<uint16_t>(hand + 1), kMethod10EntryCount);
  if (one == 0) one = AgeUpToOne(age, 1, hand);
  if (one != 0) {
    age[one] = 0;
    sweepHand = one;
    return one;
  }
  // All aged once round to the hand, which stays: the first of the lowest age, as the ages kept
  // their order.
  unsigned lowestAge = 257;
  uint16_t victim = 0;
  uint16_t entry = hand;
  do {
    entry = entry == kMethod10EntryCount ? 1 : entry + 1;
    if (age[entry] < lowestAge) {
      lowestAge = age[entry];
      victim = entry;
    }
  } while (entry != hand);
  return victim;
}

}  // namespace

uint16_t Method10WorkSize() { return sizeof(Method10State); }

void Method10Init(void* workArea) {
  auto& state = *static_cast<Method10State*>(workArea);
  Method10Scalars& s = state.scalars;
  s.codeWidth = 1;
  s.widthLimit = 2;
  s.mode = kFlaggedMode;
  s.highestEntry = 0;
  s.prevCode = 0;
  s.sweepHand = 1;
  s.stackDepth = 0;
  s.entryRefCount = 0;
  s.historyPos = 0;
  s.markerPending = 0;
  s.lastByte = 0;
  s.bitPos = 0;
  s.resumeState = kBetweenCodes;
  for (uint8_t& slot : state.history) slot = 0;
}

uint8_t Method10Decode(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount,
                       void* workArea, uint16_t lastFlag) {
  auto& state = *static_cast<Method10State*>(workArea);
  Method10Scalars stored;
  StateCopy(&stored, &state.scalars, sizeof stored);
  // The working copy's address never escapes, so it can live in registers although every output byte
  // is written through a pointer that could alias anything.
  Method10Scalars s = stored;

  const uint16_t offered = *inCount;
  const uint16_t roomOnEntry = *outCount;
  const uint8_t* in = input;
  uint16_t inLeft = offered;
  uint8_t* out = output;
  uint16_t room = roomOnEntry;
  const bool inputEnds = (lastFlag & 0xFF) != 0;

  switch (s.resumeState) {
    case kFlagBit:
      goto flagBit;
    case kFirstPiece:
      goto firstPiece;
    case kWriteString:
      goto writeString;
    case kWriteRun:
      goto writeRun;
    case kMiddleByte:
      goto middleByte;
    case kLastPiece:
      goto lastPiece;
    default:
      break;
  }

  for (;;) {
    if (room == 0) {
      if (inLeft == 0 && inputEnds) goto complete;
      s.resumeState = kBetweenCodes;
      goto suspend;
    }

    if (inLeft >= 3) {
      // A whole code (at most 1 + 13 bits behind up to 7 used ones) lies within the next three bytes:
      // take it in one step. Between codes this leaves the same bitPos and consumed bytes as the
      // piecewise reading below, which is only needed where the input may run out inside a code.
      const uint32_t window = (in[0] | (in[1] << 8) | (in[2] << 16)) >> s.bitPos;
      unsigned used;
      if (s.mode == kFlaggedMode) {
        s.flagBit = window & 1u;
        const unsigned width = s.flagBit ? s.codeWidth : 8u;
        s.curCode = static_cast<int16_t>((window >> 1) & ((1u << width) - 1));
        used = s.bitPos + 1u + width;
      } else {
        s.curCode = static_cast<int16_t>(window & ((1u << s.codeWidth) - 1));
        used = s.bitPos + s.codeWidth;
      }
      in += used >> 3;
      inLeft = static_cast<uint16_t>(inLeft - (used >> 3));
      s.bitPos = static_cast<int16_t>(used & 7);
      goto valueRead;
    }

    s.bitCount = s.codeWidth;
    if (s.mode == kFlaggedMode) {
    flagBit:
      if (inLeft == 0) {
        if (inputEnds) goto complete;
        s.resumeState = kFlagBit;
        goto suspend;
      }
      s.flagBit = (*in >> s.bitPos) & 1u;
      if (s.flagBit == 0) s.bitCount = 8;
      if (++s.bitPos == 8) {
        s.bitPos = 0;
        ++in;
        --inLeft;
      }
    }

  firstPiece:
    if (inLeft == 0) {
      if (inputEnds) goto complete;
      s.resumeState = kFirstPiece;
      goto suspend;
    }
    {
      const uint16_t bitsInByte = static_cast<uint16_t>(8 - s.bitPos);
      if (bitsInByte > s.bitCount) {
        s.curCode = static_cast<int16_t>((*in >> s.bitPos) & ((1u << s.bitCount) - 1));
        s.bitPos = static_cast<int16_t>(s.bitPos + s.bitCount);
        goto valueRead;
      }
      s.curCode = static_cast<int16_t>(*in >> s.bitPos);
      ++in;
      --inLeft;
      s.bitPos = static_cast<int16_t>(s.bitCount - bitsInByte);
      s.bitCount = bitsInByte;
    }
    if (s.bitPos >= 8) {
    middleByte:
      if (inLeft == 0) {
        if (inputEnds) goto complete;
        s.resumeState = kMiddleByte;
        goto suspend;
      }
      s.curCode = static_cast<int16_t>(s.curCode | (*in << s.bitCount));
      ++in;
      --inLeft;
      s.bitCount += 8;
      s.bitPos = static_cast<int16_t>(s.bitPos - 8);
    }
    if (s.bitPos > 0) {
    lastPiece:
      if (inLeft == 0) {
        if (inputEnds) goto complete;
        s.resumeState = kLastPiece;
        goto suspend;
      }
      s.curCode = static_cast<int16_t>(s.curCode | ((*in & ((1u << s.bitPos) - 1)) << s.bitCount));
    }

  valueRead:
    if (s.mode == kSharedMode) {
      s.curCode = static_cast<int16_t>(s.curCode - 256);
    } else if (s.flagBit == 0) {
      s.curCode = static_cast<int16_t>(-s.curCode - 1);
    }
    if (s.curCode == 0) {
      *inCount = offered;
      *outCount = static_cast<uint16_t>(roomOnEntry - room);
      return kMemberComplete;
    }

    {
      // Anything but a well-formed chain ends at the first prefix above highestEntry or when the stack
      // is one byte short of full; the string then starts with FFh.
      int16_t link = s.curCode;
      uint16_t depth = 0;
      uint8_t* const stackEnd = state.decodeStack + kStackSize;
      // The string's first eight bytes also gather in a register, last of them on top, so that a
      // short string goes out without reading back the bytes just stored.
      uint64_t head = 0;
      while (link > 0) {
        if (static_cast<uint16_t>(link) > s.highestEntry || depth == kMethod10EntryCount) {
          link = 0;
          break;
        }
        state.entryAge[link] = kAgeUsed;
        const uint8_t suffix = state.suffixByte[link];
        stackEnd[-1 - depth++] = suffix;
        head = head >> 8 | uint64_t{suffix} << 56;
        link = state.prefixCode[link];
      }
      s.firstByte = static_cast<uint16_t>(-link - 1);
      stackEnd[-1 - depth++] = static_cast<uint8_t>(s.firstByte);
      head = head >> 8 | uint64_t{static_cast<uint8_t>(s.firstByte)} << 56;
      s.stackDepth = depth;
      if (depth <= 8 && room >= 8 && !s.markerPending) {
        head = __builtin_bswap64(head);  // first byte lowest, zeros past the string
        if (FirstMarker(head) >= depth) {
          std::memcpy(out, &head, sizeof head);
          s.lastByte = static_cast<uint8_t>(head >> 8 * (depth - 1));
          out += depth;
          room = static_cast<uint16_t>(room - depth);
          s.stackDepth = 0;
        }
      }
    }

  writeString:
    while (s.stackDepth > 0) {
      if (room == 0) {
        s.resumeState = kWriteString;
        goto suspend;
      }
      if (!s.markerPending) {
        // Plain bytes go straight out up to the next marker; the last of them is what a run repeats.
        const uint16_t most = s.stackDepth < room ? s.stackDepth : room;
        const uint16_t plain =
            CopyPlain(state.decodeStack + kStackSize, s.stackDepth, most, out, room);
        if (plain == 0) {
          --s.stackDepth;
          s.markerPending = 1;
          continue;
        }
        s.lastByte = out[plain - 1];
        out += plain;
        room = static_cast<uint16_t>(room - plain);
        s.stackDepth = static_cast<uint16_t>(s.stackDepth - plain);
        continue;
      }
      {
        const uint8_t count = state.decodeStack[kStackSize - s.stackDepth--];
        if (count == 0) {
          *out++ = kMarker;
          --room;
          s.markerPending = 0;
          continue;
        }
        s.runLeft = static_cast<uint16_t>(count - 1);
      }
    writeRun:
      {
        const uint16_t copies = s.runLeft < room ? s.runLeft : room;
        for (uint16_t i = 0; i < copies; ++i) out[i] = static_cast<uint8_t>(s.lastByte);
        out += copies;
        room = static_cast<uint16_t>(room - copies);
        s.runLeft = static_cast<uint16_t>(s.runLeft - copies);
      }
      if (s.runLeft > 0) {
        s.resumeState = kWriteRun;
        goto suspend;
      }
      s.markerPending = 0;
    }

    // The member's first code has no previous code to make an entry from and is not counted.
    if (s.prevCode != 0) {
      uint8_t& slot = state.history[s.historyPos];
      s.entryRefCount = static_cast<int16_t>(s.entryRefCount - slot);
      slot = s.curCode > 0 ? 1 : 0;
      s.entryRefCount = static_cast<int16_t>(s.entryRefCount + slot);
      if (++s.historyPos == kMethod10HistoryLength) s.historyPos = 0;

      const uint8_t wantedMode = s.entryRefCount < kSharedModeThreshold ? kFlaggedMode : kSharedMode;
      if (wantedMode != s.mode) {
        s.mode = wantedMode;
        s.widthLimit = WidthLimit(s.codeWidth, s.mode);
      }

      uint16_t entry;
      if (s.highestEntry == kMethod10EntryCount) {
        entry = RecycleSweep(state, s.sweepHand);
      } else {
        entry = ++s.highestEntry;
        if (s.highestEntry >= s.widthLimit) {
          ++s.codeWidth;
          s.widthLimit = WidthLimit(s.codeWidth, s.mode);
        }
      }
      state.prefixCode[entry] = s.prevCode;
      state.suffixByte[entry] = static_cast<uint8_t>(s.firstByte);
      state.entryAge[entry] = kAgeNew;
    }
    s.prevCode = s.curCode;
  }

suspend:
  stored = s;
  StateCopy(&state.scalars, &stored, sizeof stored);
  *inCount = static_cast<uint16_t>(offered - inLeft);
  *outCount = static_cast<uint16_t>(roomOnEntry - room);
  return kCallAgain;

complete:
  *inCount = static_cast<uint16_t>(offered - inLeft);
  *outCount = static_cast<uint16_t>(roomOnEntry - room);
  return kMemberComplete;
}

}  // namespace sfx
