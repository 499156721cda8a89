#include "decoders/method10_decoder.h"

#include <bit>
#include <cstring>

#include "decoders/decoder_contract.h"
#include "decoders/method10_state.h"
#include "decoders/plain_bytes.h"
#include "decoders/state_copy.h"

namespace sfx {

namespace {

constexpr uint8_t kMarker = kRunMarker;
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
  // The working copy lives in locals, whose addresses never escape, so that they stay in registers
  // although every output byte is written through a pointer that could alias anything.
  uint8_t codeWidth = stored.codeWidth;
  uint16_t widthLimit = stored.widthLimit;
  uint8_t mode = stored.mode;
  uint16_t highestEntry = stored.highestEntry;
  uint16_t firstByte = stored.firstByte;
  int16_t prevCode = stored.prevCode;
  int16_t curCode = stored.curCode;
  uint16_t sweepHand = stored.sweepHand;
  uint16_t stackDepth = stored.stackDepth;
  int16_t entryRefCount = stored.entryRefCount;
  int16_t historyPos = stored.historyPos;
  uint16_t markerPending = stored.markerPending;
  uint16_t runLeft = stored.runLeft;
  uint16_t lastByte = stored.lastByte;
  int16_t bitPos = stored.bitPos;
  uint16_t flagBit = stored.flagBit;
  uint16_t bitCount = stored.bitCount;
  uint16_t resumeState = stored.resumeState;

  const uint16_t offered = *inCount;
  const uint16_t roomOnEntry = *outCount;
  const uint8_t* in = input;
  uint16_t inLeft = offered;
  uint8_t* out = output;
  uint16_t room = roomOnEntry;
  const bool inputEnds = (lastFlag & 0xFF) != 0;

  switch (resumeState) {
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
      resumeState = kBetweenCodes;
      goto suspend;
    }

    if (inLeft >= 3) {
      // A whole code (at most 1 + 13 bits behind up to 7 used ones) lies within the next three bytes:
      // take it in one step. Between codes this leaves the same bitPos and consumed bytes as the
      // piecewise reading below, which is only needed where the input may run out inside a code.
      const uint32_t window = (in[0] | (in[1] << 8) | (in[2] << 16)) >> bitPos;
      unsigned used;
      if (mode == kFlaggedMode) {
        flagBit = window & 1u;
        const unsigned width = flagBit ? codeWidth : 8u;
        curCode = static_cast<int16_t>((window >> 1) & ((1u << width) - 1));
        used = bitPos + 1u + width;
      } else {
        curCode = static_cast<int16_t>(window & ((1u << codeWidth) - 1));
        used = bitPos + codeWidth;
      }
      in += used >> 3;
      inLeft = static_cast<uint16_t>(inLeft - (used >> 3));
      bitPos = static_cast<int16_t>(used & 7);
      goto valueRead;
    }

    bitCount = codeWidth;
    if (mode == kFlaggedMode) {
    flagBit:
      if (inLeft == 0) {
        if (inputEnds) goto complete;
        resumeState = kFlagBit;
        goto suspend;
      }
      flagBit = (*in >> bitPos) & 1u;
      if (flagBit == 0) bitCount = 8;
      if (++bitPos == 8) {
        bitPos = 0;
        ++in;
        --inLeft;
      }
    }

  firstPiece:
    if (inLeft == 0) {
      if (inputEnds) goto complete;
      resumeState = kFirstPiece;
      goto suspend;
    }
    {
      const uint16_t bitsInByte = static_cast<uint16_t>(8 - bitPos);
      if (bitsInByte > bitCount) {
        curCode = static_cast<int16_t>((*in >> bitPos) & ((1u << bitCount) - 1));
        bitPos = static_cast<int16_t>(bitPos + bitCount);
        goto valueRead;
      }
      curCode = static_cast<int16_t>(*in >> bitPos);
      ++in;
      --inLeft;
      bitPos = static_cast<int16_t>(bitCount - bitsInByte);
      bitCount = bitsInByte;
    }
    if (bitPos >= 8) {
    middleByte:
      if (inLeft == 0) {
        if (inputEnds) goto complete;
        resumeState = kMiddleByte;
        goto suspend;
      }
      curCode = static_cast<int16_t>(curCode | (*in << bitCount));
      ++in;
      --inLeft;
      bitCount += 8;
      bitPos = static_cast<int16_t>(bitPos - 8);
    }
    if (bitPos > 0) {
    lastPiece:
      if (inLeft == 0) {
        if (inputEnds) goto complete;
        resumeState = kLastPiece;
        goto suspend;
      }
      curCode = static_cast<int16_t>(curCode | ((*in & ((1u << bitPos) - 1)) << bitCount));
    }

  valueRead:
    if (mode == kSharedMode) {
      curCode = static_cast<int16_t>(curCode - 256);
    } else if (flagBit == 0) {
      curCode = static_cast<int16_t>(-curCode - 1);
    }
    if (curCode == 0) {
      *inCount = offered;
      *outCount = static_cast<uint16_t>(roomOnEntry - room);
      return kMemberComplete;
    }

    {
      // Anything but a well-formed chain ends at the first prefix above highestEntry or when the stack
      // is one byte short of full; the string then starts with FFh.
      int16_t link = curCode;
      uint16_t depth = 0;
      uint8_t* const stackEnd = state.decodeStack + kStackSize;
      // The string's first eight bytes also gather in a register, last of them on top, so that a
      // short string goes out without reading back the bytes just stored.
      uint64_t head = 0;
      while (link > 0) {
        if (static_cast<uint16_t>(link) > highestEntry || depth == kMethod10EntryCount) {
          link = 0;
          break;
        }
        state.entryAge[link] = kAgeUsed;
        const uint8_t suffix = state.suffixByte[link];
        stackEnd[-1 - depth++] = suffix;
        head = head >> 8 | uint64_t{suffix} << 56;
        link = state.prefixCode[link];
      }
      firstByte = static_cast<uint16_t>(-link - 1);
      stackEnd[-1 - depth++] = static_cast<uint8_t>(firstByte);
      head = head >> 8 | uint64_t{static_cast<uint8_t>(firstByte)} << 56;
      stackDepth = depth;
      if (depth <= 8 && room >= 8 && !markerPending) {
        head = __builtin_bswap64(head);  // first byte lowest, zeros past the string
        if (FirstMarker(head) >= depth) {
          std::memcpy(out, &head, sizeof head);
          lastByte = static_cast<uint8_t>(head >> 8 * (depth - 1));
          out += depth;
          room = static_cast<uint16_t>(room - depth);
          stackDepth = 0;
        }
      }
    }

  writeString:
    while (stackDepth > 0) {
      if (room == 0) {
        resumeState = kWriteString;
        goto suspend;
      }
      if (!markerPending) {
        // Plain bytes go straight out up to the next marker; the last of them is what a run repeats.
        const uint16_t most = stackDepth < room ? stackDepth : room;
        const uint16_t plain =
            CopyPlain(state.decodeStack + kStackSize, stackDepth, most, out, room);
        if (plain == 0) {
          --stackDepth;
          markerPending = 1;
          continue;
        }
        lastByte = out[plain - 1];
        out += plain;
        room = static_cast<uint16_t>(room - plain);
        stackDepth = static_cast<uint16_t>(stackDepth - plain);
        continue;
      }
      {
        const uint8_t count = state.decodeStack[kStackSize - stackDepth--];
        if (count == 0) {
          *out++ = kMarker;
          --room;
          markerPending = 0;
          continue;
        }
        runLeft = static_cast<uint16_t>(count - 1);
      }
    writeRun:
      {
        const uint16_t copies = runLeft < room ? runLeft : room;
        for (uint16_t i = 0; i < copies; ++i) out[i] = static_cast<uint8_t>(lastByte);
        out += copies;
        room = static_cast<uint16_t>(room - copies);
        runLeft = static_cast<uint16_t>(runLeft - copies);
      }
      if (runLeft > 0) {
        resumeState = kWriteRun;
        goto suspend;
      }
      markerPending = 0;
    }

    // The member's first code has no previous code to make an entry from and is not counted.
    if (prevCode != 0) {
      uint8_t& slot = state.history[historyPos];
      entryRefCount = static_cast<int16_t>(entryRefCount - slot);
      slot = curCode > 0 ? 1 : 0;
      entryRefCount = static_cast<int16_t>(entryRefCount + slot);
      if (++historyPos == kMethod10HistoryLength) historyPos = 0;

      const uint8_t wantedMode = entryRefCount < kSharedModeThreshold ? kFlaggedMode : kSharedMode;
      if (wantedMode != mode) {
        mode = wantedMode;
        widthLimit = WidthLimit(codeWidth, mode);
      }

      uint16_t entry;
      if (highestEntry == kMethod10EntryCount) {
        entry = RecycleSweep(state, sweepHand);
      } else {
        entry = ++highestEntry;
        if (highestEntry >= widthLimit) {
          ++codeWidth;
          widthLimit = WidthLimit(codeWidth, mode);
        }
      }
      state.prefixCode[entry] = prevCode;
      state.suffixByte[entry] = static_cast<uint8_t>(firstByte);
      state.entryAge[entry] = kAgeNew;
    }
    prevCode = curCode;
  }

suspend:
  stored.codeWidth = codeWidth;
  stored.widthLimit = widthLimit;
  stored.mode = mode;
  stored.highestEntry = highestEntry;
  stored.firstByte = firstByte;
  stored.prevCode = prevCode;
  stored.curCode = curCode;
  stored.sweepHand = sweepHand;
  stored.stackDepth = stackDepth;
  stored.entryRefCount = entryRefCount;
  stored.historyPos = historyPos;
  stored.markerPending = markerPending;
  stored.runLeft = runLeft;
  stored.lastByte = lastByte;
  stored.bitPos = bitPos;
  stored.flagBit = flagBit;
  stored.bitCount = bitCount;
  stored.resumeState = resumeState;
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
